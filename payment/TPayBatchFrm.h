#pragma once

#include <map>
#include <vector>

#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/Container.h"
#include "controls/Label.h"
#include "controls/ListView.h"
#include "core/QLIniPlus.h"
#include "core/QLPropertyVector.h"
#include "payment/PaymentMessages.h"

// The batch payment window ("批量支付经办", menu command 2). The operator
// collects payments in lvResult, one payment record per row (the keys of the
// single payment window), by entering them through the single payment
// window or by importing a file; checks, corrects, deletes and exports
// them; and submits the checked rows in one request ("APCKRPAY" for the
// duplicate check, then "APPAYSAV"). Each reply record finds its row by
// RECNUM; a row keeps its last server result in ERRMSG ("code:text").
//
// Money rules the window keeps:
//  - a request that fails as a whole (transport, the request's ERRCOD)
//    changes no row;
//  - an import is all or nothing: a file that breaks a limit or holds a row
//    that cannot be read adds no row, and says which row;
//  - an amount is taken only when it is an amount of at most two decimals,
//    never rounded or cut;
//  - a row that succeeded is unchecked, so it cannot go out a second time
//    by a second click.
class TPayBatchFrm : public TTemplateFrm {
 public:
  TPayBatchFrm();
  QLString ClassName() const override { return "TPayBatchFrm"; }

  TQLPanel pnlTop{"pnlTop"};
  TQLButton btnAdd{"btnAdd", "增加[&A]"};
  TQLButton btnModify{"btnModify", "修改[&M]"};
  TQLButton btnDelete{"btnDelete", "删除[&D]"};
  TQLButton btnClear{"btnClear", "清空[&C]"};
  TQLButton btnFileInput{"btnFileInput", "导入[&I]"};
  TQLButton btnSave{"btnSave", "导出[&O]"};
  TQLButton btnExport{"btnExport", "模板导出[&E]"};
  TQLButton btnModPln{"btnModPln", "修改预算项[&P]"};
  TQLButton btnApply{"btnApply", "经办[&H]"};
  TQLButton btnExit{"btnExit", "退出[&X]"};
  TQLCheckBox cbSelectAll{"cbSelectAll", "全选/全不选"};
  TQLCheckBox cbAutoDel{"cbAutoDel", "自动清空成功数据"};
  TQLListView lvResult{"lvResult"};
  TQLLabel lblTotal{"lblTotal"};
  TQLLabel lblChecked{"lblChecked"};
  TQLLabel lblErrMsg{"lblErrMsg"};
  TQLLabel lblHint{"lblHint", "提示：单击列表可显示错误信息"};
  TQLLabel lblDetailHint{"lblDetailHint", "按下F5或者Ctrl + F可以显示记录明细信息!"};
  TQLListView lvDetail{"lvDetail"};

  void btnAddClick();
  void btnModifyClick();
  void btnDeleteClick();
  void btnClearClick();
  void btnFileInputClick();
  void btnSaveClick();
  void btnExportClick();
  void btnModPlnClick();
  void btnApplyClick();
  void btnExitClick();
  void lvResultSelectItem(int row);
  // F5 or Ctrl+F: the selected row's details in lvDetail.
  void ShowDetail();

  // The import of one file, without the file dialog and the question
  // before appending. Raises the failure; the list is unchanged then.
  // Returns the number of rows added. The headings of the file that the
  // layout does not read are kept in IgnoredHeadings() (empty when none).
  int ImportFile(const QLString& fileName);
  const QLString& IgnoredHeadings() const { return ignoredHeadings_; }
  // The export of the rows to `fileName` (format by the inner-account
  // switch). Raises the failure.
  void ExportFile(const QLString& fileName);
  // The submission of the checked rows, without the operator's questions
  // being anything but the confirmation window. Raises a whole-request
  // failure; the list is unchanged then.
  void Submit();

  // The format of the batch files: "INNER_PAYLIST" when the inner-account
  // payments are switched on ("APINNPAY" "ISINNPAY"), else "PAYLIST".
  QLString FileFormat() const;
  // The most records one import may add ("APINPSUM" "SUM").
  int ImportLimit() const;

  // The record keys of a row as they are sent: display companions, the
  // last result and the window's own keys dropped.
  static QLProperty SubmitRecord(const QLProperty& row);
  // A ".pam" file's text as payment records; comment and empty lines
  // skipped.
  static QLPropertyVector ParsePamText(const QLString& text);

  intptr_t WndProc(unsigned message, uintptr_t wParam, intptr_t lParam) override;

 protected:
  void InitFormData() override;
  // F5 and Ctrl+F show the selected row's details.
  bool WindowKey(int key, bool ctrl) override;
  // The variant shows the insurance fields and completes their names.
  virtual bool Insurance() const { return false; }
  // Sets the list's columns.
  virtual void SetListColumns();

  // Codes and names of a record completed from the parameter tables, the
  // amount put in its currency form. Raises a text naming the field when
  // the amount is no amount.
  void CompleteRecords(QLPropertyVector& records, int firstRow) const;
  void UpdateState();

 private:
  void AppendRows(QLPropertyVector records);
  void ApplyResults(const QLPropertyVector& replies, const std::map<QLString, int>& rowOfRecnum);
  bool ExportWithDialog();

  int editRow_ = -1;
  bool bulk_ = false;
  QLString ignoredHeadings_;
};

// The customer variant: the insurance fields (子业务类型, 立案日期, 支付对象,
// 回票标志) in the list and in the import.
class TPayBatchFrm_RIDI : public TPayBatchFrm {
 public:
  TPayBatchFrm_RIDI();
  QLString ClassName() const override { return "TPayBatchFrm_RIDI"; }

 protected:
  // The base window's texts, then the variant's own columns.
  QLString TranslatedAs() const override { return "TPayBatchFrm"; }
  bool Insurance() const override { return true; }
  void SetListColumns() override;
};
