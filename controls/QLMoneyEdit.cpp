/*
 * Specialises the edit field for amounts: it fixes the type to currency, rejects a zero amount
 * unless zero is allowed, and keeps a caption with the amount in words, recomputed when the text,
 * currency name, show type or language changes.
 */
#include "controls/QLMoneyEdit.h"

#include "controls/CurrencySign.h"
#include "format/AmountUpcase.h"
#include "format/FieldCheckCodes.h"

TQLMoneyEdit::TQLMoneyEdit(QLString name, QLString caption)
    : TQLEdit(TControlKind::MoneyEdit, std::move(name), std::move(caption)) {
  SetTextType(ttCurrency);
  UpdateMoneyCaption(false);
}

void TQLMoneyEdit::SetMoneyName(const QLString& name) {
  moneyName_ = name;
  UpdateMoneyCaption(true);
}

void TQLMoneyEdit::SetShowType(TMoneyShowType type) {
  showType_ = type;
  UpdateMoneyCaption(true);
}

void TQLMoneyEdit::SetLanguage(TLanguageType language) {
  TQLEdit::SetLanguage(language);
  MoneyFont.Charset = language == ltBIG ? fcBig5 : fcGB2312;
  UpdateMoneyCaption(true);
}

// Assign calls this before it announces the text, so the caption is updated here without an
// announcement of its own.
void TQLMoneyEdit::Changed() { UpdateMoneyCaption(false); }

bool TQLMoneyEdit::CheckValue(const QLString& value, QLString& code) const {
  if (!TQLEdit::CheckValue(value, code)) return false;
  // A zero amount fails with BLPUB03 and so shows the pool's FMCOM03 text.
  if (zeroAllowed_ || !IsZeroAmount(value)) return true;
  code = "BLPUB03";
  return false;
}

void TQLMoneyEdit::UpdateMoneyCaption(bool announce) {
  const QLString before = moneyCaption_;
  moneyCaption_.clear();
  QLString amount = Text().Trim();
  QLString code;
  if (!amount.empty() && CheckAmount(amount, code)) {
    const TCurrencySign* currency = FindCurrencySign(moneyName_);
    // An unknown currency name serves as the number and, trimmed, as the sign.
    QLString number = currency != nullptr ? QLString(currency->number) : moneyName_;
    QLString sign = currency != nullptr ? CurrencySignText(*currency, Language()) : moneyName_.Trim();
    QLString words = AmountToUpcase(amount, number);
    // Empty words leave the caption empty.
    if (!words.empty()) moneyCaption_ = showType_ == stSignAndWords ? sign + words : words;
  }
  if (announce && moneyCaption_ != before) Notify(TControlProperty::Everything);
}
