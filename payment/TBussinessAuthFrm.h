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

// The approval window ("结算业务审批", menu command 3). It lists the
// businesses waiting for the operator's decision ("APAUTQRY", every page of
// "APCONTRSY"), shows the selected one's details, workflow log, attachments
// and customs declarations, and approves or rejects the checked ones with
// an opinion: an approval is first checked for duplicates ("APCKRPA1"),
// both are confirmed in TShowAuthInfoFrm and sent as "APOPTCHK"; the list
// is queried again after every decision. docs/approval.md.
//
// The sources are split by job: TBussinessAuthFrm.cpp the controls and the
// query, TBussinessAuthFrmDetail.cpp the pages of the selected business,
// TBussinessAuthFrmDecision.cpp the selection and the decision; what holds
// without a window is in ApprovalRules.h.
class TBussinessAuthFrm : public TTemplateFrm {
 public:
  TBussinessAuthFrm();
  QLString ClassName() const override { return "TBussinessAuthFrm"; }

  // ---- Controls, in tab order. The criteria:
  TQLPanel pnlQuery{"pnlQuery"};
  TQLEdit edBUSNBR{"edBUSNBR", "业务流水号"};
  TQLEdit edCLTNBR{"edCLTNBR", "客户号"};
  TQLButton btnCltHelp{"btnCltHelp", "选择客户"};
  TQLLabel lblCLTNAM{"lblCLTNAM"};
  TQLMoneyEdit edMINAMT{"edMINAMT", "最小金额"};
  TQLMoneyEdit edTRSAMT{"edTRSAMT", "最大金额"};
  TQLComboBox cbxBNKTYP{"cbxBNKTYP", "银行类型"};
  TQLComboBox cbxDatTyp{"cbxDatTyp", "日期类型"};
  TQLEdit dtBEGDAT{"dtBEGDAT", "起始日期"};
  TQLEdit dtENDDAT{"dtENDDAT", "结束日期"};
  TQLEdit edEXTTX2{"edEXTTX2", "批次号"};
  TQLEdit edCltAcc{"edCltAcc", "付方账号"};
  TQLButton btnBnkAccHelp{"btnBnkAccHelp", "选择账号"};
  TQLEdit edInnAcc{"edInnAcc", "内部账号"};
  TQLButton spdInnAccHelp{"spdInnAccHelp", "选择内部账号"};
  TQLComboBox cbxOPRTYP{"cbxOPRTYP", "业务类型"};
  TQLComboBox cbxTxtFlg{"cbxTxtFlg", "过滤交易"};
  TQLEdit edErpCm1{"edErpCm1", "备注1"};
  TQLButton btnQuery{"btnQuery", "查询[&Q]"};

  // The pending businesses and the selection.
  TQLListView lvResult{"lvResult"};
  TQLPanel pnlSelect{"pnlSelect"};
  TQLButton btnECSelectAll{"btnECSelectAll", "全选[&A]"};
  TQLButton btnECUnSelectAll{"btnECUnSelectAll", "全不选[&U]"};
  TQLButton btnTopSelect{"btnTopSelect", "选择前5000笔"};

  // The pages of the selected business.
  TQLPageControl pcDetail{"pcDetail"};
  TQLTabSheet tsDetail{"tsDetail", "业务明细信息"};
  TQLHtmlView cppWebBrowser{"cppWebBrowser"};
  TQLTabSheet tsWorkflow{"tsWorkflow", "流程日志"};
  TQLListView lvWorkflow{"lvWorkflow"};
  TQLTabSheet tsAttach{"tsAttach", "附件"};
  TQLListView lvAttach{"lvAttach"};
  TQLButton btnView{"btnView", "查看[&V]"};
  TQLTabSheet tsCustoms{"tsCustoms", "报关单信息"};
  TQLListView lvCustoms{"lvCustoms"};

  // The decision.
  TQLPanel pnlDecision{"pnlDecision"};
  TQLEdit edCACRSN{"edCACRSN", "审批意见"};
  TQLButton btnDeal{"btnDeal", "通过[&D]"};
  TQLButton btnRefuse{"btnRefuse", "否决[&C]"};
  TQLButton btnExit{"btnExit", "退出[&X]"};

  // ---- Handlers.
  void btnQueryClick();
  void btnECSelectAllClick();
  void btnECUnSelectAllClick() { lvResult.CheckAll(false); }
  void btnTopSelectClick();
  void btnDealClick() { Decide(true); }
  void btnRefuseClick() { Decide(false); }
  void btnCltHelpClick();
  void btnBnkAccHelpClick();
  void spdInnAccHelpClick();
  void btnViewClick();
  void btnExitClick() { Close(); }
  void lvResultSelectItem(int row);

  // ---- What the window holds (tests).

  // The "APAUTQRY" request from the criteria as they stand.
  QLIniPlus QueryPacket() const;
  // At most this many businesses are decided at once ("APAUHRCD").
  int Limit() const { return limit_; }
  // The attachments of a listed business ("APATHINFY").
  QLPropertyVector AttachmentsOf(const QLString& business) const;

 protected:
  void InitFormData() override;
  // The display names the list shows beside the codes; a variant adds its own.
  virtual void TranslateRecords(QLPropertyVector& records) const;
  // The list's column keys and captions; a variant inserts its own.
  static const char* const kColumnKeys;
  static QLStringVector ColumnCaptions();

  TRecordBinding criteria_{pnlQuery};

 private:
  void SetUpControls();
  void Arrange();
  // Runs the query; false (the list unchanged, the error shown) on a failure.
  bool Query();
  void ShowDetail(const QLProperty& business);
  void ChooseInto(bool (*select)(const QLProperty&, bool, QLPropertyVector&), const char* key, TQLEdit& field);
  void ClearDetail();
  void Decide(bool approve);
  // "APOPTCHK" for `businesses`, its result shown; false when it failed.
  bool SendDecision(const QLPropertyVector& businesses, bool approve);

  int limit_ = 5000;
  int listed_ = 100;
  TBusinessList list_;  // the attachments of the listed businesses
};
