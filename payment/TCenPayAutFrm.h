#pragma once

#include "business/RecordBinding.h"
#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/HtmlView.h"
#include "controls/ListView.h"
#include "controls/Memo.h"
#include "controls/QLEdit.h"
#include "controls/QLMoneyEdit.h"
#include "core/QLIniPlus.h"
#include "payment/BusinessPages.h"
#include "payment/CenPayRules.h"

// The acceptance of centralised applications ("集中业务申请受理", menu
// command 11). The head office lists the applications of its group that
// await it ("APNETQRY", every page), reads one's details, detail lines,
// flow ("APGETFLW") and attachments, completes the checked ones with the
// payer account and channel and passes them ("APNETCFM", the result per
// application shown) into the approval flow, or refuses the selected one
// with a reason ("APNETREJ"). It prints the application form of the
// selected one. docs/centralised-payment.md.
//
// TCenPayAutFrm.cpp holds the controls, the query and the pages,
// TCenPayAutFrmDecision.cpp the payer, the decisions and the print.
class TCenPayAutFrm : public TTemplateFrm {
 public:
  TCenPayAutFrm();
  QLString ClassName() const override { return "TCenPayAutFrm"; }

  // ---- Controls. The criteria:
  TQLPanel pnlQuery{"pnlQuery"};
  TQLEdit edCLTNBR{"edCLTNBR", "客户号:"};
  TQLEdit dtBEGDAT{"dtBEGDAT", "起止日期:"};
  TQLEdit dtENDDAT{"dtENDDAT", "-"};
  TQLComboBox cbxOPRTYP{"cbxOPRTYP", "业务类型："};
  TQLComboBox cbxDATTYP{"cbxDATTYP", "日期类型:"};
  TQLCheckBox cbSelectAll{"cbSelectAll", "全选/全不选"};
  TQLCheckBox cbAutoClear{"cbAutoClear", "自动清空成功数据"};
  TQLButton btnQuery{"btnQuery", "查询[&Q]"};
  // The applications.
  TQLListView lvResult{"lvResult"};
  // What the head office completes.
  TQLPanel pnlComplete{"pnlComplete"};
  TQLEdit edCLTACC{"edCLTACC", "外部账号:"};
  TQLMoneyEdit medTRSAMT{"medTRSAMT", "金额:"};
  TQLComboBox cbxOPRMOD{"cbxOPRMOD", "支付渠道:"};
  TQLEdit edBNKPRM{"edBNKPRM", "银行号:"};
  TQLEdit edBRDNBR{"edBRDNBR", "联行号:"};
  TQLComboBox cbxTRASTY{"cbxTRASTY", "转账方式:"};
  TQLCheckBox cbCTYFLG{"cbCTYFLG", "同城"};
  TQLCheckBox cbPAYSON{"cbPAYSON", "加急"};
  TQLCheckBox cbORNTTN{"cbORNTTN", "定向"};
  TQLCheckBox cbGRDFLG{"cbGRDFLG", "落地"};
  TQLComboBox cbxCOPFLG{"cbxCOPFLG", "对公对私标志:"};
  TQLComboBox cbxTRSCAT{"cbxTRSCAT", "业务种类:"};
  TQLComboBox cbxREVTYP{"cbxREVTYP", "收方账户类型:"};
  TQLEdit edCACRSN{"edCACRSN", "否决原因:"};
  // The pages of the selected application.
  TQLPageControl pcDetail{"pcDetail"};
  TQLTabSheet tsDetail{"tsDetail", "详细信息"};
  TQLHtmlView cppWebBrowser{"cppWebBrowser"};
  TQLTabSheet tsLines{"tsLines", "明细信息"};
  TQLMemo mmLines{"mmLines"};
  TQLTabSheet tsFlow{"tsFlow", "业务流程"};
  TQLListView lvFlow{"lvFlow"};
  TQLTabSheet tsAttach{"tsAttach", "附件"};
  TQLListView lvAttach{"lvAttach"};
  TQLButton btnDownload{"btnDownload", "下载[&D]"};
  // The decisions.
  TQLPanel pnlButtons{"pnlButtons"};
  TQLButton btnDeal{"btnDeal", "通过[&D]"};
  TQLButton btnRefuse{"btnRefuse", "否决[&C]"};
  TQLButton btnPrint{"btnPrint", "请款申请单打印[&F]"};
  TQLButton btnSupply{"btnSupply", "补录[&D]"};
  TQLButton btnExit{"btnExit", "退出[&X]"};

  // ---- Handlers.
  void btnQueryClick();
  void cbSelectAllClick();
  void lvResultSelectItem(int row);
  void edCLTACCExit();
  void btnDealClick();
  void btnRefuseClick();
  void btnPrintClick();
  void btnSupplyClick();
  void btnDownloadClick();
  void btnExitClick() { Close(); }

  // ---- What the window holds (tests).
  // The "APNETQRY" request from the criteria as they stand.
  QLIniPlus QueryPacket() const;
  // The completion from the fields as they stand.
  TCompletion Completion() const;
  // The page of the application form of `application` (HTML, GBK).
  QLString ApplicationForm(const QLProperty& application, const QLPropertyVector& flow) const;

 protected:
  void InitFormData() override;

 private:
  void SetUpControls();
  void Arrange();
  bool Query();
  void ClearDetail();
  void ShowDetail(const QLProperty& application);
  QLPropertyVector QueryFlow(const QLString& business) const;

  TRecordBinding criteria_{pnlQuery};
  TBusinessList list_;
  QLString payerBank_;  // BLGBNK of the payer account
};
