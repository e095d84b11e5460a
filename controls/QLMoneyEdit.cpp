#include "controls/QLMoneyEdit.h"

#include "controls/CurrencySign.h"
#include "format/AmountUpcase.h"
#include "format/FieldCheckCodes.h"

TQLMoneyEdit::TQLMoneyEdit() {
  SetTextType(ttCurrency);
  UpdateCaption();
}

void TQLMoneyEdit::SetMoneyName(const QLString& name) {
  moneyName_ = name;
  UpdateCaption();
}

void TQLMoneyEdit::SetShowType(TMoneyShowType type) {
  showType_ = type;
  UpdateCaption();
}

void TQLMoneyEdit::SetLanguage(TLanguageType language) {
  TQLEdit::SetLanguage(language);
  MoneyFont.Charset = language == ltBIG ? fcBig5 : fcGB2312;
  UpdateCaption();
}

void TQLMoneyEdit::Changed() {
  UpdateCaption();
  TQLEdit::Changed();
}

void TQLMoneyEdit::UpdateCaption() {
  caption_.clear();
  QLString amount = Text().Trim();
  QLString code;
  if (amount.empty() || !CheckAmount(amount, code)) return;

  const TCurrencySign* currency = FindCurrencySign(moneyName_);
  QLString number = currency != nullptr ? QLString(currency->number) : moneyName_;
  QLString sign = currency != nullptr ? CurrencySignText(*currency, Language()) : moneyName_.Trim();
  QLString words = AmountToUpcase(amount, number);
  if (words.empty()) return;
  caption_ = showType_ == stSignAndWords ? sign + words : words;
}
