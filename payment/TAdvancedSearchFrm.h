#pragma once

#include "business/RecordBinding.h"
#include "business/TTemplateFrm.h"
#include "controls/Button.h"
#include "controls/ComboBox.h"
#include "controls/Container.h"
#include "controls/QLEdit.h"
#include "controls/QLMoneyEdit.h"
#include "core/QLProperty.h"

// The advanced criteria of the payment query ("高级查询"), shown modally
// by the query window: every criterion of a business, the maker chosen
// from the company's users ("APUSRQRY"). 确定 checks the fields and that
// the period does not end before it starts ("APPUB03", the start date
// takes the focus); the query window then queries with Criteria().
// The insurance customers' query window adds the claim's criteria
// (filing dates, pay object, receipt return flag, sub-type).
class TAdvancedSearchFrm : public TTemplateFrm {
 public:
  explicit TAdvancedSearchFrm(bool insuranceCriteria = false);
  QLString ClassName() const override { return "TAdvancedSearchFrm"; }

  TQLPanel pnlCriteria{"pnlCriteria"};
  TQLEdit dtBEGDAT{"dtBEGDAT", "起始日期"};
  TQLEdit dtENDDAT{"dtENDDAT", "终止日期"};
  TQLComboBox cbxDATTYP{"cbxDATTYP", "日期类型"};
  TQLEdit edBUSNBR{"edBUSNBR", "业务流水号"};
  TQLEdit edREFNBR{"edREFNBR", "业务参考号"};
  TQLEdit edCLTNBR{"edCLTNBR", "客户号"};
  TQLEdit edAccNbr{"edAccNbr", "账号"};
  TQLEdit edInnAcc{"edInnAcc", "内部账号"};
  TQLEdit edTRSUSE{"edTRSUSE", "用途"};
  TQLEdit edREVNAM{"edREVNAM", "对方名称"};
  TQLMoneyEdit edMINAMT{"edMINAMT", "最小金额"};
  TQLMoneyEdit edMAXAMT{"edMAXAMT", "最大金额"};
  TQLComboBox cbxCCYNBR{"cbxCCYNBR", "币种"};
  TQLComboBox cbxBNKTYP{"cbxBNKTYP", "银行类型"};
  TQLComboBox cbxOPRMOD{"cbxOPRMOD", "支付渠道"};
  TQLComboBox cbxPAYTYP{"cbxPAYTYP", "结算方式"};
  TQLComboBox cbxTRSSTU{"cbxTRSSTU", "业务状态"};
  TQLComboBox cbxOPTSTU{"cbxOPTSTU", "详细状态"};
  TQLComboBox cbxOPRTYP{"cbxOPRTYP", "业务类型"};
  TQLComboBox cbxIPUTYP{"cbxIPUTYP", "数据来源"};
  TQLComboBox cbxUSRNBR{"cbxUSRNBR", "经办用户"};
  TQLEdit edERPCM1{"edERPCM1", "备注1"};
  TQLEdit edERPCM2{"edERPCM2", "备注2"};
  TQLEdit edERPCM3{"edERPCM3", "备注3"};
  // The claim's criteria, shown for the insurance customers only.
  TQLPanel pnlInsurance{"pnlInsurance"};
  TQLEdit dtBegFd1{"dtBegFd1", "立案日期起"};
  TQLEdit dtEndFd1{"dtEndFd1", "立案日期止"};
  TQLComboBox cbxExpFd2{"cbxExpFd2", "支付对象"};
  TQLComboBox cbxExpFd3{"cbxExpFd3", "回票标志"};
  TQLComboBox cbxBusTyp{"cbxBusTyp", "子业务类型"};

  TQLButton btnOK{"btnOK", "确定[&O]"};
  TQLButton btnCancel{"btnCancel", "取消[&C]"};

  void btnOKClick();
  void cbxTRSSTUChange();

  // The criteria given (only the non-empty ones).
  QLProperty Criteria() const { return criteria_.Build(); }

 protected:
  void InitFormData() override;

 private:
  TRecordBinding criteria_{pnlCriteria};
};

// Fills `box` with the detailed states of business state `status` (empty
// for none), from the table DetailedStatusTable names.
void FillDetailedStatusBox(TQLComboBox& box, const QLString& status);
