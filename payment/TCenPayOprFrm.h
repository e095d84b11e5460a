#pragma once

#include <map>

#include "business/RecordBinding.h"
#include "business/TTemplateFrm.h"
#include "comm/OnceSubmission.h"
#include "controls/Button.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/Label.h"
#include "controls/ListView.h"
#include "controls/QLEdit.h"
#include "controls/QLMoneyEdit.h"
#include "core/QLProperty.h"
#include "payment/PaymentRecord.h"

// The centralised payment window ("集中支付经办", menu command 13). An
// operator enters one payment for a customer of the group: the customer
// number (its name and inner accounts follow it), amount and currency,
// payee (from the customer's saved payees or typed), usage, the capital
// plan item and budget amounts, and files to go with it. "经办" checks the
// entry, uploads the files and sends "APCENOPR" once (comm/OnceSubmission.h);
// a payment from an inner account then registers it ("APCENUPD"). The
// server keeps the payment as an application for the head office to
// accept (TCenPayAutFrm). docs/centralised-payment.md.
//
// TCenPayOprFrm.cpp holds the controls and the run from one payment to the
// next, TCenPayOprFrmRules.cpp the look-ups, checks and the submission;
// what holds without a window is in CenPayRules.h.
class TCenPayOprFrm : public TTemplateFrm {
 public:
  TCenPayOprFrm();
  QLString ClassName() const override { return "TCenPayOprFrm"; }

  // ---- Controls, in tab order.
  TQLPanel pnlEntry{"pnlEntry"};
  TQLGroupBox gbPayer{"gbPayer", "付款信息"};
  TQLEdit edCLTNBR{"edCLTNBR", "客户号:"};
  TQLButton btnCltHelp{"btnCltHelp", "选择客户"};
  TQLLabel lblCLTNAM{"lblCLTNAM"};
  TQLEdit edInnerAccount{"edInnerAccount", "内部户:"};
  TQLButton btnInnerActHelp{"btnInnerActHelp", "选择内部户"};
  TQLEdit edtIntDat{"edtIntDat", "起息日："};
  TQLComboBox cbxEXTTX1{"cbxEXTTX1", "摘要:"};
  TQLComboBox cbxUsage{"cbxUsage", "用途:"};
  TQLComboBox cbxPTOPAYTYP{"cbxPTOPAYTYP", "结算方式:"};
  TQLEdit edRATCOD{"edRATCOD", "预算项:"};
  TQLEdit edPLNNBR{"edPLNNBR", "资金预算编号:"};
  TQLButton btnPlnHelp{"btnPlnHelp", "选择预算"};
  TQLButton btnPlnClear{"btnPlnClear", "清除"};
  TQLButton btnQryPln{"btnQryPln", "资金计划查询"};
  TQLEdit edPTOREFNBR{"edPTOREFNBR", "业务参考号:"};
  TQLMoneyEdit medPTOTRSAMT{"medPTOTRSAMT", "金额:"};
  TQLComboBox cbxCCYNBR{"cbxCCYNBR", "币种："};
  TQLEdit dtEPTDAT{"dtEPTDAT", "期望日期："};
  TQLEdit dtEPTTIM{"dtEPTTIM", "期望时间:"};

  TQLGroupBox gbPayee{"gbPayee", "收款信息"};
  TQLEdit edPTOREVACC{"edPTOREVACC", "对方账号:"};
  TQLListView lvThirdPart{"lvThirdPart"};
  TQLEdit edPTOREVNAM{"edPTOREVNAM", "对方名称:"};
  TQLEdit edREVBNK{"edREVBNK", "对方开户行:"};
  TQLButton btnSearchRevBnk{"btnSearchRevBnk", "查询开户行"};
  TQLListView lvBankName{"lvBankName"};
  TQLComboBox cbxBNKTYP{"cbxBNKTYP", "银行类型:"};
  TQLComboBox cbxPTOREVPRV{"cbxPTOREVPRV", "省/直辖市"};
  TQLComboBox cbxPTOREVCIT{"cbxPTOREVCIT", "市/地区"};
  TQLEdit edPTOREVEML{"edPTOREVEML", "电子邮件:"};
  TQLEdit edPTOREVMOB{"edPTOREVMOB", "移动电话:"};

  TQLGroupBox gbBudget{"gbBudget", "预算信息"};
  TQLMoneyEdit medAMTEX1{"medAMTEX1", "预算项(或会议批准金额):"};
  TQLMoneyEdit medREMAIN{"medREMAIN", "剩余预算金额:"};
  TQLMoneyEdit medAMTEX2{"medAMTEX2", "已支付金额:"};
  TQLMoneyEdit medAMTEX3{"medAMTEX3", "本次支付金额:"};

  TQLGroupBox gbAttach{"gbAttach", "附件"};
  TQLListView lvAttach{"lvAttach"};
  TQLButton btnAddAttach{"btnAddAttach", "添加附件"};
  TQLButton btnDelAttach{"btnDelAttach", "删除附件"};

  TQLPanel pnlButtons{"pnlButtons"};
  TQLButton btnClear{"btnClear", "清空[&C]"};
  TQLButton btnAdd{"btnAdd", "经办[&A]"};
  TQLButton btnExit{"btnExit", "退出[&X]"};

  // ---- Handlers.
  void edCLTNBRExit();
  void edInnerAccountExit();
  void edPTOREVACCExit();
  void lvThirdPartDblClick();
  void btnSearchRevBnkClick();
  void lvBankNameDblClick();
  void cbxPTOREVPRVChange();
  void btnCltHelpClick();
  void btnInnerActHelpClick();
  void btnPlnHelpClick();
  void btnPlnClearClick();
  void btnQryPlnClick();
  void btnAddAttachClick();
  void btnDelAttachClick();
  void BudgetChange();
  void btnAddClick();
  void btnClearClick() { ClearForNext(true); }
  void btnExitClick() { Close(); }

  // ---- What the window holds and builds (tests).
  // The record of "APCENOPR" from the fields as they stand.
  QLProperty BuildRecord() const;
  // The checks after the entry panel's field check; raises the first
  // failure (the failing field has the focus).
  void CheckPayment();
  // Adds a file to go with the payment (the add button's dialog does it too).
  void AddAttachment(const QLString& path);

 protected:
  void InitFormData() override;

 private:
  void SetUpControls();
  void Arrange();
  void ClearForNext(bool all);
  bool Submit(QLProperty record);
  // The numbers the server gave the listed files, uploading those not yet
  // uploaded; raises on a failure.
  QLStringVector UploadAttachments();
  void RegisterInnerAccount(const QLProperty& record, const QLString& busnbr);
  void ShowRemainingBudget();
  QLString AccountingDate() const;

  TRecordBinding binding_{pnlEntry};
  TPaymentRecord payment_;  // the plan item and the saved payee beside the fields
  QLString customerChecked_;  // the customer number whose name was last looked up
  bool filling_ = false;
  // Files uploaded for the payment being entered, by path: a submission
  // sent again after an unknown outcome names the same numbers.
  std::map<QLString, QLString> uploaded_;
  TOnceSubmission submission_;
};
