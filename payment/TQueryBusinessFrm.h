#pragma once

#include "business/RecordBinding.h"
#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/HtmlView.h"
#include "controls/Label.h"
#include "controls/ListView.h"
#include "controls/QLEdit.h"
#include "controls/QLMoneyEdit.h"
#include "core/QLIniPlus.h"
#include "core/QLPropertyVector.h"
#include "payment/BusinessPages.h"

// The payment query window ("结算业务查询", menu command 5). It lists the
// businesses of a period by any criterion ("APPAYQR1", every page of
// "APCONTRSY"; or the wider criteria of TAdvancedSearchFrm), each with its
// state and direct-link state in words, shows the selected one's detail
// page and attachments, and with F5 or Ctrl+F its workflow log,
// direct-link history and customs declarations; a double click shows its
// approval flow. The actions a business allows are enabled by the selected
// row: cancel (TReasonFrm, "APOPTCAN") while nobody has decided it, and
// re-entry in the window the business came from. The list can be saved as
// .xls or .xlsx. docs/query.md.
//
// The sources are split by job: TQueryBusinessFrm.cpp the controls, the
// criteria and the query, TQueryBusinessFrmPages.cpp the pages of the
// selected business and its approval flow, TQueryBusinessFrmActions.cpp
// cancel, re-entry and the save; what holds without a window is in
// QueryRules.h.
class TQueryBusinessFrm : public TTemplateFrm {
 public:
  TQueryBusinessFrm();
  QLString ClassName() const override { return "TQueryBusinessFrm"; }

  // ---- Controls, in tab order. The criteria:
  TQLPanel pnlQuery{"pnlQuery"};
  TQLEdit dtBEGDAT{"dtBEGDAT", "起始日期"};
  TQLEdit dtENDDAT{"dtENDDAT", "终止日期"};
  TQLComboBox cbxDATTYP{"cbxDATTYP", "日期类型"};
  TQLComboBox cbxTRSSTU{"cbxTRSSTU", "业务状态"};
  TQLComboBox cbxOPTSTU{"cbxOPTSTU", "详细状态"};
  TQLEdit edAccNbr{"edAccNbr", "账号"};
  TQLButton btnBnkAccHelp{"btnBnkAccHelp", "选择账号"};
  TQLEdit edCLTNBR{"edCLTNBR", "客户号"};
  TQLButton btnCltHelp{"btnCltHelp", "选择客户"};
  TQLLabel lblCLTNAM{"lblCLTNAM"};
  TQLComboBox cbxBNKTYP{"cbxBNKTYP", "银行类型"};
  TQLMoneyEdit edTrdAmt{"edTrdAmt", "金额"};
  TQLComboBox cbxOPRTYP{"cbxOPRTYP", "业务类型"};
  TQLEdit edEXTTX2{"edEXTTX2", "批次号"};
  TQLEdit edInnAcc{"edInnAcc", "内部账号"};
  TQLButton spdInnAccHelp{"spdInnAccHelp", "选择内部账号"};
  TQLComboBox cbxTxtFlg{"cbxTxtFlg", "过滤交易"};
  TQLEdit edErpCm1{"edErpCm1", "备注1"};
  TQLButton btnQuery{"btnQuery", "查询[&Q]"};
  TQLButton btnAdvancedSearch{"btnAdvancedSearch", "高级查询[&A]"};

  // The businesses found, and the note under them.
  TQLListView lvResult{"lvResult"};
  TQLLabel lblNote{"lblNote"};

  // The pages of the selected business.
  TQLPageControl pcDetail{"pcDetail"};
  TQLTabSheet tsDetail{"tsDetail", "业务明细信息"};
  TQLHtmlView cppWebBrowser{"cppWebBrowser"};
  TQLTabSheet tsWorkflow{"tsWorkflow", "结算流程信息"};
  TQLListView lvWorkflow{"lvWorkflow"};
  TQLTabSheet tsDirectLink{"tsDirectLink", "直连流程信息"};
  TQLListView lvDirectLink{"lvDirectLink"};
  TQLTabSheet tsAttach{"tsAttach", "附件"};
  TQLListView lvAttach{"lvAttach"};
  TQLButton btnView{"btnView", "查看[&V]"};
  TQLTabSheet tsCustoms{"tsCustoms", "报关单信息"};
  TQLListView lvCustoms{"lvCustoms"};

  // The actions.
  TQLPanel pnlButtons{"pnlButtons"};
  TQLButton btnDel{"btnDel", "撤单[&C]"};
  TQLButton btnOperate{"btnOperate", "再经办[&R]"};
  TQLButton btnPrint{"btnPrint", "打印票据[&B]"};
  TQLButton btnPrintList{"btnPrintList", "清单打印[&P]"};
  TQLButton btnPrintDetail{"btnPrintDetail", "明细打印[&M]"};
  TQLButton btnSaveList{"btnSaveList", "明细另存[&A]"};
  TQLButton btnPrintForm{"btnPrintForm", "调拨申请单打印[&T]"};
  TQLButton btnQksqPrt{"btnQksqPrt", "请款申请单打印[&F]"};
  TQLButton btnBankLink{"btnBankLink", "直联支付[&D]"};
  TQLButton btnSaveAs{"btnSaveAs", "另存[&S]"};
  TQLButton btnQuit{"btnQuit", "退出[&X]"};

  // ---- Handlers.
  void btnQueryClick();
  void btnAdvancedSearchClick();
  void cbxTRSSTUChange();
  void btnDelClick();
  void btnOperateClick();
  void btnSaveAsClick();
  void btnViewClick();
  void btnCltHelpClick();
  void btnBnkAccHelpClick();
  void spdInnAccHelpClick();
  void btnQuitClick() { Close(); }
  void lvResultSelectItem(int row);
  void lvResultDblClick();
  // F5, or Ctrl+F: the pages of the selected business that ask the server.
  void ShowPages();

  // ---- What the window holds (tests).

  // The "APPAYQR1" request from the criteria as they stand.
  QLIniPlus QueryPacket() const;
  // The attachments of a listed business ("APATHINFY").
  QLPropertyVector AttachmentsOf(const QLString& business) const;
  // The criteria of the last query (the panel's, or the advanced window's).
  const QLProperty& LastCriteria() const { return lastCriteria_; }

 protected:
  void InitFormData() override;
  // F5 and Ctrl+F show the pages of the selected business.
  bool WindowKey(int key, bool ctrl) override;
  // The display names the list shows beside the codes; a variant adds its own.
  virtual void TranslateRecords(QLPropertyVector& records) const;
  // The advanced criteria window of this kind of query window.
  virtual bool AskAdvancedCriteria(QLProperty& criteria);
  // The variant's suffix of the detail page's format files ("" or "_RIDI").
  virtual QLString FormatSuffix() const { return QLString(); }
  // The file format the list is saved in (its columns).
  virtual QLString SaveFormat() const { return "QRY_PAYLIST"; }
  // The list's column keys and captions; a variant changes them.
  static const char* const kColumnKeys;
  static QLStringVector ColumnCaptions();
  // Places `added` (keys "; "-separated) with their captions after the
  // column `after`.
  void InsertColumns(const QLString& after, const QLString& added, const QLStringVector& captions);

  TRecordBinding criteria_{pnlQuery};

 private:
  void SetUpControls();
  void Arrange();
  // Runs the query with `criteria`; false (the list unchanged, the error
  // shown) on a failure.
  bool Query(const QLProperty& criteria);
  bool Requery() { return Query(lastCriteria_); }
  // The actions the selected row allows, and its detail page.
  void SelectionChanged();
  void ClearPages();
  // The selected business, or null.
  const QLProperty* Selected() const;

  TBusinessList list_;  // the attachments of the listed businesses
  QLProperty lastCriteria_;
  bool queried_ = false;
};
