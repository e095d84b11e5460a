#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "business/ControlInfo.h"
#include "business/RecordBinding.h"
#include "business/TTemplateFrm.h"
#include "comm/OnceSubmission.h"
#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/HtmlView.h"
#include "controls/Label.h"
#include "controls/ListView.h"
#include "controls/Memo.h"
#include "controls/QLEdit.h"
#include "controls/QLMoneyEdit.h"
#include "core/QLIniPlus.h"
#include "core/QLProperty.h"
#include "payment/PaymentMessages.h"
#include "payment/PaymentRecord.h"

class TPayeeLookup;
struct TPayeeMatch;

// The single payment window ("支付经办", menu command 1). The batch window
// opens it to add rows (BatchAdd) or to change one (BatchEdit), the query
// window to change a stored business (Change).
//
// The operator chooses the pay type and the payer account (its details,
// pay channels and transfer methods follow it), enters payee, amount and
// usage, and submits: the entry panel and the payment's own rules are
// checked, the record is built and confirmed (TShowPayInfoFrm), checked for
// a duplicate ("APCKRPAY") and sent ("APPAYSAV"). In the batch modes the
// record goes to the opener instead of the server. docs/payment.md.
//
// The record is the entry panel's bound fields (TRecordBinding) and what
// TPaymentRecord keeps beside them. The sources are split by job:
// TPaymentFrm.cpp the controls and the run from one payment to the next,
// TPaymentFrmRules.cpp what the pay type and the payer's bank offer, the
// record, the checks and the submission, TPaymentFrmLookups.cpp the
// look-ups of payer, payee, bank and plan.
class TPaymentFrm : public TTemplateFrm {
 public:
  TPaymentFrm();
  ~TPaymentFrm() override;
  QLString ClassName() const override { return "TPaymentFrm"; }

  // Called by an opener before the window is shown. `opener` receives
  // WM_PAYMENT_RECORD_ADDED / WM_PAYMENT_RECORD_CHANGED in the batch modes;
  // `record` fills the fields in the modes Change and BatchEdit.
  void SetOpener(TPaymentMode mode, QLHandle opener, const QLProperty& record = QLProperty());
  TPaymentMode Mode() const { return mode_; }

  // ---- Controls, in tab order.
  TQLPanel pnlEntry{"pnlEntry"};  // everything the field check covers

  TQLGroupBox gbPayer{"gbPayer", "付款方"};
  TQLComboBox cbxPayMod{"cbxPayMod", "支付类型"};
  TQLComboBox cbxPTOPAYTYP{"cbxPTOPAYTYP", "结算方式"};
  TQLEdit edPTOBNKIAC{"edPTOBNKIAC", "付款账号"};
  TQLButton btnPayAccHelp{"btnPayAccHelp", "选择付款账号"};
  TQLButton btnView{"btnView", "查看"};
  TQLLabel lblAccInfo{"lblAccInfo"};
  TQLEdit edInnerAccount{"edInnerAccount", "内部户"};
  TQLButton btnInnerActHelp{"btnInnerActHelp", "选择内部户"};
  TQLEdit edPTOREFNBR{"edPTOREFNBR", "业务参考号"};
  TQLEdit edRATCOD{"edRATCOD", "资金预算编号"};
  TQLButton btnPlnHelp{"btnPlnHelp", "选择预算"};
  TQLButton btnPlnClear{"btnPlnClear", "清除"};
  TQLComboBox cbxRATCOD{"cbxRATCOD", "预算项"};

  TQLGroupBox gbPayee{"gbPayee", "收款方"};
  TQLEdit edPTOREVACC{"edPTOREVACC", "对方账号"};
  TQLButton btnRevAccHelp{"btnRevAccHelp", "本单位账户"};
  TQLListView lvThirdPart{"lvThirdPart"};
  TQLEdit edPTOREVNAM{"edPTOREVNAM", "对方名称"};
  TQLEdit edREVBNK{"edREVBNK", "对方开户行"};
  TQLButton btnSearchRevBnk{"btnSearchRevBnk", "查询开户行"};
  TQLListView lvBankName{"lvBankName"};
  TQLComboBox cbxBNKTYP{"cbxBNKTYP", "银行类型"};
  TQLComboBox cbxPTOREVPRV{"cbxPTOREVPRV", "省/直辖市"};
  TQLComboBox cbxPTOREVCIT{"cbxPTOREVCIT", "市/县"};
  TQLComboBox cbxBNKPRM{"cbxBNKPRM", "银行号"};
  TQLButton btnQryBnkPrm{"btnQryBnkPrm", "查询银行号"};
  TQLButton btnAutoBnkPrm{"btnAutoBnkPrm", "自动匹配"};
  TQLEdit edBRDNBR{"edBRDNBR", "联行号"};
  TQLButton btnBrdNbrHelp{"btnBrdNbrHelp", "选择联行号"};
  TQLComboBox cbxCTYFLG{"cbxCTYFLG", "同城"};
  TQLComboBox cbxCopFlg{"cbxCopFlg", "对公对私标志"};
  TQLComboBox cbxRevTyp{"cbxRevTyp", "收方账户类型"};
  TQLEdit edPTOREVEML{"edPTOREVEML", "电子邮件(用于通知)"};
  TQLEdit edPTOREVMOB{"edPTOREVMOB", "手机号(用于通知)"};
  TQLCheckBox cbSAVFLG{"cbSAVFLG", "保存收方信息"};

  TQLGroupBox gbAmount{"gbAmount", "金额与用途"};
  TQLMoneyEdit medPTOTRSAMT{"medPTOTRSAMT", "金额"};
  TQLComboBox cbxUsage{"cbxUsage", "用途"};
  TQLComboBox cbxEXTTX1{"cbxEXTTX1", "摘要"};

  TQLGroupBox gbOther{"gbOther", "支付要素"};
  TQLComboBox cbxOPRMOD{"cbxOPRMOD", "支付渠道"};
  TQLCheckBox cbPAYSON{"cbPAYSON", "加急"};
  TQLComboBox cbxTRASTY{"cbxTRASTY", "转账方式"};
  TQLCheckBox cbOrnTtn{"cbOrnTtn", "定向"};
  TQLCheckBox cbGrdFlg{"cbGrdFlg", "落地"};
  TQLEdit edtIntDat{"edtIntDat", "起息日"};
  TQLEdit dtEPTDAT{"dtEPTDAT", "期望日期"};
  TQLEdit dtEPTTIM{"dtEPTTIM", "期望时间"};
  TQLLabel lblEptHint{"lblEptHint", "期望日期和时间只对直连提交的业务有效!"};
  TQLComboBox cbxTrsCat{"cbxTrsCat", "业务种类"};
  TQLCheckBox cbxCRSITF{"cbxCRSITF", "是否走内转接口"};
  TQLComboBox cbxBusType{"cbxBusType", "子业务类型"};
  TQLPanel pnlInsurance{"pnlInsurance"};
  TQLEdit dtExpFd1{"dtExpFd1", "立案时间"};
  TQLComboBox cbxExpFd2{"cbxExpFd2", "支付对象"};
  TQLComboBox cbxExpFd3{"cbxExpFd3", "回票标志"};

  TQLPanel pnInfo{"pnInfo"};
  TQLHtmlView webPayInfo{"webPayInfo"};

  TQLPanel pnlButtons{"pnlButtons"};
  TQLButton btnAdd{"btnAdd", "经办[&A]"};
  TQLButton btnDelList{"btnDelList", "清空[&K]"};
  TQLButton btnHelp{"btnHelp", "帮助[&H]"};
  TQLButton btnExit{"btnExit", "退出[&X]"};

  // ---- Handlers.
  void cbxPayModChange();
  void edPTOBNKIACExit();
  void edPTOREVACCExit();
  void edPTOREVACCChange();
  void edBRDNBRExit();
  void edInnerAccountExit();
  void cbxPTOREVPRVChange();
  void btnAddClick();
  void btnDelListClick();
  void btnHelpClick();
  void btnExitClick() { Close(); }
  void btnViewClick();
  void btnPayAccHelpClick();
  void btnRevAccHelpClick();
  void btnInnerActHelpClick();
  void btnSearchRevBnkClick();
  void lvBankNameDblClick();
  void btnBrdNbrHelpClick();
  void btnQryBnkPrmClick() { QueryBankNumbers(false); }
  void btnAutoBnkPrmClick() { QueryBankNumbers(true); }
  void btnPlnClearClick();
  void btnPlnHelpClick();
  void cbxRATCODChange();
  void lvThirdPartDblClick();

  // ---- What the window holds and builds (tests, openers).

  // The payment record from the fields as they stand: the bound fields of
  // pnlEntry (Binding()) and what the window keeps beside them (the payer's
  // details, the saved payee, the plan item).
  QLProperty BuildRecord() const;
  const TRecordBinding& Binding() const { return binding_; }
  // The checks of a submission after the entry panel's field check, in
  // their order; raises the first failure (the failing field has the focus).
  void CheckPayment();
  // The payer account's details (ACBNKQYRZ) and its bank type.
  const QLProperty& PayerAccount() const { return payment_.Payer; }
  const QLString& PayerBankType() const { return payerBankType_; }
  // The help page shown in pnInfo (HTML, GBK).
  const QLString& PayInfoPage() const { return webPayInfo.Html(); }
  // The payee fields from a saved payee's keys (OTHACC, OTHNAM, OTHBNK,
  // BNKTYP, OTHPVC, OTHCTY, BNKNBR, BRDNBR, COPFLG, OTHEML, OTHPHN, ACTSEQ).
  void FillPayee(const QLProperty& payee);

  // The payee look-up in the background: started on changes of the payee
  // account or name (and on leaving the account); its matches fill
  // lvThirdPart while the operator is still in the payee fields.
  TPayeeLookup& PayeeLookup() { return *payeeLookup_; }

  intptr_t WndProc(unsigned message, uintptr_t wParam, intptr_t lParam) override;

 protected:
  void InitFormData() override;

 private:
  void StartPayeeLookup();
  void AddPayeeMatch(const TPayeeMatch& match);
  void PayeeLookupFinished(int matches);
  bool PayeeTyping();
  void DeferExit(void (TPaymentFrm::*handler)());
  void RunPendingExit();
  void SetUpControls();
  void Arrange();
  void InitCapitalPlan();
  void ApplyControlInfo();
  void ShowInnerAccount(bool show);
  void RebuildHelpPage();
  void QueryPayerAccount();
  void RebuildPayChannels();
  void RebuildTransferMethods();
  void QueryBankNumbers(bool dropDown);
  void FillFromRecord(const QLProperty& record);
  // The payer is the account of the record an opener gave to change.
  bool OpenersAccount() const;
  void ClearForNext();
  void Submit();
  bool SendToServer(const QLProperty& record);
  // Sends the record to the opener; true when the opener took it.
  bool HandToOpener(const QLProperty& record);
  bool PayerDetailsCurrent() const;
  bool Ask(const QLString& text);
  void Status(const QLString& code);
  QLString PayType() const;
  QLString AccountingDate() const;

  TPaymentMode mode_ = TPaymentMode::Entry;
  QLHandle opener_ = nullptr;

  TRecordBinding binding_{pnlEntry};
  TPaymentRecord payment_;    // the record beside its fields
  QLProperty bankConfig_;     // ACBNKCFGY: PARCOD -> BNKINF
  QLString payerBankType_;    // BLGBNK of the payer account
  QLString payeeClient_;      // OTHCLT of a chosen saved payee
  QLString payeeBankNumber_;  // BNKNBR of the payee bank found by its interbank number
  std::vector<TCtrlRule> rules_;
  bool filling_ = false;      // fields are being filled by the window itself
  void (TPaymentFrm::*pendingExit_)() = nullptr;  // a look-up waiting for the focus to land
  int exitTimer_ = 0;
  std::unique_ptr<TPayeeLookup> payeeLookup_;
  // The payment's submission: pressed again after an unknown outcome, the
  // unchanged payment goes under its first request id.
  TOnceSubmission saveSubmission_;
};
