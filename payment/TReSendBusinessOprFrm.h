#pragma once

#include "controls/ComboBox.h"
#include "controls/QLMoneyEdit.h"
#include "payment/TReSendBusinessBaseFrm.h"

// The re-send handling window ("直联支付重发处理", menu command 9): lists the
// payments the bank failed over the direct link ("APPAYQRY" with OPTSTU
// "BF", every page of "APCONTRSY"; for linked payments, types 215 and 225,
// once more with "LD"), and for the checked ones asks for a re-send with a
// reason ("APRSDOPR", "APRS001" when none is checked) or closes them for
// good ("APCHGST1", OPTSTU "AF"). docs/resend.md.
class TReSendBusinessOprFrm : public TReSendBusinessBaseFrm {
 public:
  TReSendBusinessOprFrm();
  QLString ClassName() const override { return "TReSendBusinessOprFrm"; }

  // ---- Controls of this window (in pnlFields, then pnlActions).
  TQLComboBox cbxBNKTYP{"cbxBNKTYP", "银行类型:"};
  TQLComboBox cbxDATTYP{"cbxDATTYP", "日期类型:"};
  TQLComboBox cbxOPRTYP{"cbxOPRTYP", "业务类型:"};
  TQLEdit edAccNbr{"edAccNbr", "账号:"};
  TQLButton btnBnkAccHelp{"btnBnkAccHelp", "选择账号"};
  TQLEdit edCLTNBR{"edCLTNBR", "客户号:"};
  TQLButton btnCltHelp{"btnCltHelp", "选择客户"};
  TQLLabel lblCLTNAM{"lblCLTNAM"};
  TQLMoneyEdit edTrdAmt{"edTrdAmt", "金额:"};
  TQLButton btnRedo{"btnRedo", "重发[&R]"};
  TQLButton btnCancel{"btnCancel", "撤销[&C]"};

  // ---- Handlers.
  void btnRedoClick();
  void btnCancelClick();
  void btnBnkAccHelpClick();
  void btnCltHelpClick();

 protected:
  QLString TranslatedAs() const override { return "TReSendBusinessBaseFrm"; }
  void InitFormData() override;
  QLPropertyVector QueryRows(const QLProperty& criteria) override;
  QLProperty Criteria() const override;
};
