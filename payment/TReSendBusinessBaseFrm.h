#pragma once

#include <functional>

#include "business/RecordBinding.h"
#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/Container.h"
#include "controls/Label.h"
#include "controls/ListView.h"
#include "controls/QLEdit.h"
#include "core/QLIniPlus.h"
#include "core/QLPropertyVector.h"

// The base of the two windows that re-send payments the bank failed over
// the direct link ("支付重发基类窗口"): the handling window
// TReSendBusinessOprFrm (command 9) asks for re-sends and closes failed
// payments, the approval window TReSendBusinessAuthFrm (command 10) decides
// on the requests. docs/resend.md.
//
// The base holds what both do: the period and the query button, the list
// with check boxes and its summary line, the bank's error code of the
// selected row, the approval history of a business on a double click, the
// print and save of the list and of an agent business's detail list, and
// the sending of one action for the checked rows with its result shown.
// A window adds its criteria to pnlFields, its action buttons to
// pnlActions, and says how it queries.
class TReSendBusinessBaseFrm : public TTemplateFrm {
 public:
  TReSendBusinessBaseFrm();
  QLString ClassName() const override { return "TReSendBusinessBaseFrm"; }

  // ---- Controls, in tab order. The criteria:
  TQLGroupBox pnlQuery{"pnlQuery", "请在此输入查询条件"};
  TQLEdit dtBEGDAT{"dtBEGDAT", "起止日期:"};
  TQLEdit dtENDDAT{"dtENDDAT", "-"};
  TQLPanel pnlFields{"pnlFields"};  // the window's own criteria
  TQLButton btnQuery{"btnQuery", "查询[&Q]"};

  // The businesses found, the bank's code of the selected one, and the
  // approval history of the one double-clicked.
  TQLGroupBox gbResult{"gbResult", "以下是交易查询结果"};
  TQLListView lvResult{"lvResult"};
  TQLLabel lbErrCod{"lbErrCod"};
  TQLListView lvWorkflow{"lvWorkflow"};

  // The action: the reason or opinion and the window's buttons.
  TQLPanel pnlAction{"pnlAction"};
  TQLEdit edCACRSN{"edCACRSN", "重发原因:"};
  TQLPanel pnlActions{"pnlActions"};  // the window's own action buttons

  TQLPanel pnlButtons{"pnlButtons"};
  TQLButton btnPrintList{"btnPrintList", "清单打印[&P]"};
  TQLButton btnSaveAs{"btnSaveAs", "另存[&S]"};
  TQLButton btnPrintDetail{"btnPrintDetail", "明细打印[&M]"};
  TQLButton btnSaveList{"btnSaveList", "明细另存[&A]"};
  TQLButton btnQuit{"btnQuit", "退出[&X]"};

  // ---- Handlers.
  void btnQueryClick();
  void btnPrintListClick();
  void btnSaveAsClick();
  void btnPrintDetailClick();
  void btnSaveListClick();
  void btnQuitClick() { Close(); }
  void lvResultSelectItem(int row);
  void lvResultDblClick();
  // F5, or Ctrl+F: the approval history of the selected business.
  void ShowHistory();

 protected:
  void InitFormData() override;
  bool WindowKey(int key, bool ctrl) override;
  // The window's query: the rows found for `criteria` (the bound criteria
  // with the bank condition); raises TException on a failure.
  virtual QLPropertyVector QueryRows(const QLProperty& criteria) = 0;
  // The criteria of the query as they stand.
  virtual QLProperty Criteria() const;

  // Sends `packet` under `transaction` for the checked rows and shows the
  // reply's `replySection` through the result display; with no row
  // checked shows `noneChecked` and sends nothing. The list is asked
  // again afterwards, so that handled businesses leave it. False when
  // nothing was sent or the exchange failed (the error shown, the list
  // unchanged).
  bool SendForChecked(const QLString& noneChecked, const QLString& transaction,
                      const std::function<QLIniPlus(const QLPropertyVector&)>& packet, const QLString& replySection);
  // Runs the query with the criteria as they stand; false (the list
  // unchanged, the error shown) on a failure.
  bool Query();

  TRecordBinding criteria_{pnlQuery};

 private:
  void SelectionChanged();
  const QLProperty* Selected() const;
  // The detail list of the selected agent business ("APSALQRY"), in a list
  // of its own for printing or saving.
  bool DetailList(TQLListView& details);
};
