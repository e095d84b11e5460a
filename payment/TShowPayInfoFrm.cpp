#include "payment/TShowPayInfoFrm.h"

#include "business/SysParamSource.h"
#include "business/TBaseTemplateFrm.h"
#include "comm/ResourceText.h"
#include "format/AmountFormat.h"

TShowPayInfoFrm::TShowPayInfoFrm(const QLString& payTypeName, const QLProperty& record) {
  SetCaption(MessageWords("APSPI08  ;" + payTypeName));
  Width = 460;
  Height = 320;

  lblPayAcc.SetCaption("付款账号：" + record.GetValue("CLTACC"));
  lblAmount.SetCaption("付款金额：" + AmountText(record));
  lblRevNam.SetCaption("收款方户名：" + record.GetValue("REVNAM"));
  lblRevBnk.SetCaption("收款方开户行：" + record.GetValue("REVBNK"));
  lblRevAcc.SetCaption("收款方账号：" + record.GetValue("REVACC"));
  lblUsage.SetCaption("用途：" + record.GetValue("TRSUSE"));

  Root().Add(lblPrompt);
  for (TQLLabel* label : {&lblPayAcc, &lblAmount, &lblRevNam, &lblRevBnk, &lblRevAcc, &lblUsage}) pnlInfo.Add(*label);
  Root().Add(pnlInfo);
  btnOK.ModalResult = IDOK;
  btnCancel.ModalResult = IDCANCEL;
  pnlButtons.Add(btnOK);
  pnlButtons.Add(btnCancel);
  Root().Add(pnlButtons);
  btnOK.OnClick = [](TQLButton&) {};
  btnCancel.OnClick = [](TQLButton&) {};
}

QLString TShowPayInfoFrm::AmountText(const QLProperty& record) {
  const QLString sign = ModuleSysParamSource().CurrencySign(record.GetValue("CCYNBR"));
  return sign + CurrencyToStrF(record.GetValue("TRSAMT"));
}
