#pragma once

#include "business/RecordBinding.h"
#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/CheckBox.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/Label.h"
#include "controls/ListView.h"
#include "controls/QLEdit.h"
#include "controls/QLMoneyEdit.h"
#include "core/QLIniPlus.h"

// Bank voucher printing ("银行票据打印", menu command 4). It lists the
// approved payments carried to the bank by hand that still wait for their
// voucher ("APPRTQRY"), prints the selected one's voucher on the bank's
// pre-printed form through the print library with the layout the overprint
// configuration names (TPrintCfgFrm), records the print ("APPRTFUN"),
// cancels the print of a payment that needs none ("APCHGSTU"), saves and
// prints the list, and opens the adjustment of the forms' print positions.
class TPrintPledgeFrm : public TTemplateFrm {
 public:
  TPrintPledgeFrm();
  QLString ClassName() const override { return "TPrintPledgeFrm"; }

  // ---- Controls, in tab order. The criteria:
  TQLGroupBox gbQuery{"gbQuery", "请在此输入查询条件"};
  TQLEdit edCLTNBR{"edCLTNBR", "客户号:"};
  TQLButton btnCltHelp{"btnCltHelp", "选择客户"};
  TQLLabel lblCLTNAM{"lblCLTNAM"};
  TQLComboBox cbxBNKTYP{"cbxBNKTYP", "银行类型:"};
  TQLMoneyEdit edTrdAmt{"edTrdAmt", "金额:"};
  TQLComboBox cbxOPTSTU{"cbxOPTSTU", "状态:"};
  TQLEdit edErpCm1{"edErpCm1", "ERP备注一:"};
  TQLEdit edErpCm2{"edErpCm2", "ERP备注二:"};
  TQLEdit edErpCm3{"edErpCm3", "ERP备注三:"};
  TQLButton btnRefresh{"btnRefresh", "查询[&Q]"};

  // The payments found.
  TQLListView lvResult{"lvResult"};

  // The actions.
  TQLPanel pnlButtons{"pnlButtons"};
  TQLCheckBox ckbBig{"ckbBig", "大同城支票"};
  TQLEdit edBankMoneyNo{"edBankMoneyNo", "凭证号码:"};
  TQLCheckBox ckbModify{"ckbModify", "修改打印内容"};
  TQLButton btnPrint{"btnPrint", "打印[&R]"};
  TQLButton btnPrintList{"btnPrintList", "清单打印[&P]"};
  TQLButton btnCanclePrint{"btnCanclePrint", "取消打印[&W]"};
  TQLButton btnSaveAs{"btnSaveAs", "另存为[&S]"};
  TQLButton btnPrnCfg{"btnPrnCfg", "套打配置"};
  TQLButton btnPop{"btnPop", "▼"};
  TQLButton btnQuit{"btnQuit", "退出[&X]"};
  // The menu of btnPop: the adjustment of each form's print positions.
  TQLPanel pmPrnCfg{"pmPrnCfg"};
  TQLButton miCheck{"miCheck", "支票[&C]"};
  TQLButton miTT{"miTT", "电汇[&T]"};
  TQLButton miDD{"miDD", "汇票[&D]"};
  TQLButton miIncome{"miIncome", "普通进账单"};
  TQLButton miIncomeBig{"miIncomeBig", "大同城进账单"};
  TQLButton miDJPZ{"miDJPZ", "贷记凭证"};

  // ---- Handlers.
  void btnRefreshClick();
  void btnCltHelpClick();
  void btnPrintClick();
  void btnPrintListClick();
  void btnCanclePrintClick();
  void btnSaveAsClick();
  void btnPrnCfgClick();
  void btnPopClick();
  void btnQuitClick() { Close(); }
  void lvResultSelectItem(int row);
  // Lets the operator move the print positions of a form's section.
  void AdjustSection(const QLString& section);

  // ---- What the window holds (tests).
  // The "APPRTQRY" request from the criteria as they stand.
  QLIniPlus QueryPacket() const;

 protected:
  void InitFormData() override;

 private:
  void SetUpControls();
  void Arrange();
  // Runs the query with the criteria; false (list unchanged, error shown)
  // on a failure.
  bool Query();
  void SelectionChanged();
  const QLProperty* Selected() const;
  // The voucher number and kind of the selected payment: the number the
  // operator typed, else the next one in the stock of the payer account's
  // voucher kind.
  void VoucherOf(const QLProperty& business, QLString& number, QLString& kind);

  TRecordBinding criteria_{gbQuery};
};
