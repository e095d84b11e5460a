// Amounts come from files, the operator and the server: every reader of an
// amount text, and the server's parser with its property that what it
// formats reads back to the same number of cents.
#include <string>

#include "format/AmountFormat.h"
#include "format/AmountUpcase.h"
#include "format/DecimalText.h"
#include "fuzz/FuzzInput.h"
#include "server/Amount.h"

namespace {

template <typename Fn>
void Quietly(Fn fn) {
  try {
    fn();
  } catch (const std::exception&) {
    // Refusing a text is an answer; only crashes and broken properties count.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text = AsText(data, size);
  const uint8_t selector = TakeSelector(text);
  const QLString value(text);

  if (auto cents = kvt::ParseAmount(text)) {
    const std::string formatted = kvt::FormatAmount(*cents);
    auto again = kvt::ParseAmount(formatted);
    if (!again || *again != *cents) PropertyBroken("server amount does not read back");
  }
  kvt::ParseDate(text);
  ParseDecimalText(text, (selector & 1) != 0);
  ParseAs400Text(text);

  Quietly([&] { As400ToCurrency(value); });
  Quietly([&] { CurrencyToAs400(value); });
  Quietly([&] { As400ToStrF(value); });
  Quietly([&] { CurrencyToStrF(value, selector % 5); });
  Quietly([&] { StrFToCurrency(value); });
  Quietly([&] { StrFToAs400(value); });
  Quietly([&] { StrToCurrency(value); });
  Quietly([&] { CurrencyToDouble(value); });
  Quietly([&] { StrFToDouble(value); });
  Quietly([&] { AmountToUpcase(value, (selector & 2) ? QLString("USD") : QLString()); });
  Quietly([&] { StrToUpcase(value); });
  Quietly([&] { As400ToUpcase(value); });
  Quietly([&] { StrToEngUpcase(value); });
  return 0;
}
