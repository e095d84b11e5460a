#pragma once

#include "controls/QLEdit.h"

// How the amount in words stands beside a money field.
enum TMoneyPosition { mpRight, mpBottom };
// What the label shows: the currency sign and the words, or the words alone.
enum TMoneyShowType { stSignAndWords, stWordsOnly };
// The character set of the label's font.
enum TFontCharset { fcAnsi, fcGB2312, fcBig5 };

struct TMoneyFont {
  QLString Name = "宋体";
  int Size = 9;
  TFontCharset Charset = fcGB2312;
};

// A ttCurrency field that also shows, in a label beside it, the amount in
// upper-case words with its currency sign ("￥壹佰元整"). The label follows
// every change of the text: empty for an empty text or one that is not a
// valid amount, otherwise the sign of MoneyName in the field's language
// followed by the words. The words are GB or Big5 as the system code page
// says; a traditional-Chinese field switches the label's font to Big5.
class KV_EXPORT TQLMoneyEdit : public TQLEdit {
 public:
  explicit TQLMoneyEdit(QLString name = QLString(), QLString caption = QLString());
  QLString ClassName() const override { return "TQLMoneyEdit"; }

  // The currency: a letter code ("RMB", "USD") or the server's currency
  // number ("10", "32"); "RMB" at first. An unknown name is shown as its own
  // sign and gets the units the server uses for any other currency.
  const QLString& MoneyName() const { return moneyName_; }
  void SetMoneyName(const QLString& name);

  TMoneyFont MoneyFont;
  TMoneyPosition MoneyPosition = mpRight;
  int MoneySpacing = 4;  // pixels between the field and the label
  bool MoneyDisplay = true;
  TMoneyShowType ShowType() const { return showType_; }
  void SetShowType(TMoneyShowType type);

  void SetLanguage(TLanguageType language) override;

  // The label's text.
  const QLString& MoneyCaption() const { return moneyCaption_; }

  // False for an amount that is paid: zero then fails the field's check
  // with the amount check's code, on leaving the field and when the window
  // checks its fields. True at first (a zero bound of a query is fine).
  bool ZeroAllowed() const { return zeroAllowed_; }
  void SetZeroAllowed(bool allowed) { zeroAllowed_ = allowed; }

 protected:
  void Changed() override;
  bool CheckValue(const QLString& value, QLString& code) const override;

 private:
  // Words for the present text; `announce`: tell the views when they
  // changed without the text changing (which is announced already).
  void UpdateMoneyCaption(bool announce);

  QLString moneyName_ = "RMB";
  TMoneyShowType showType_ = stSignAndWords;
  QLString moneyCaption_;
  bool zeroAllowed_ = true;
};
