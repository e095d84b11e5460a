#include "payment/TShowPayInfoFrm.h"

#include "business/SysParamSource.h"
#include "business/TBaseTemplateFrm.h"
#include "comm/ResourceText.h"
#include "format/AmountFormat.h"

TShowPayInfoFrm::TShowPayInfoFrm(const QLString& payTypeName, const QLProperty& record) {
  SetCaption(MessageWords("APSPI08  ;" + payTypeName));
  Width = 460;
  Height = 320;

  // Each label is its words in the operator's language, then the value as
  // the operator entered it (not as a message parameter: a ";" in a payee's
  // name must not cut it short).
  auto line = [](const char* code, const QLString& value) { return MessageWords(code) + value; };
  lblPayAcc.SetCaption(line("APSPI01", record.GetValue("CLTACC")));
  lblAmount.SetCaption(line("APSPI02", AmountText(record)));
  lblRevNam.SetCaption(line("APSPI03", record.GetValue("REVNAM")));
  lblRevBnk.SetCaption(line("APSPI04", record.GetValue("REVBNK")));
  lblRevAcc.SetCaption(line("APSPI05", record.GetValue("REVACC")));
  lblUsage.SetCaption(line("APSPI06", record.GetValue("TRSUSE")));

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
