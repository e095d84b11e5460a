// kvtool amount FUNCTION ARG... [--big5] [--gbk]: runs one amount, date or
// rate conversion by its name and prints the result. Arguments and output
// are UTF-8 on the terminal; --big5 runs the conversion as on a Big5 system
// (traditional words), --gbk reads and writes the module's own bytes.
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/SystemCodePage.h"
#include "format/AmountFormat.h"
#include "format/AmountUpcase.h"
#include "format/CheckSum.h"
#include "format/DateFormat.h"
#include "format/RateFormat.h"
#include "tools/KvTool.h"

namespace {

using Args = std::vector<QLString>;

// Thrown for an argument that is not of the expected kind (a flag, a count).
struct UsageError {
  // Run prints this after the function's name and exits with status 2.
  std::string text;
};

// Only these six exact spellings are accepted, so "Yes" or "on" throw UsageError rather than
// defaulting.
bool Flag(const QLString& value) {
  if (value == "1" || value == "true" || value == "yes") return true;
  if (value == "0" || value == "false" || value == "no") return false;
  throw UsageError{"'" + value + "' is not a flag (1/0, true/false, yes/no)"};
}

// A text ToIntDef cannot read gives the default -1, so both non-numbers and negatives fail the
// same range check: "2" returns 2, "31" and "x" throw.
int Count(const QLString& value) {
  long long n = value.ToIntDef(-1);
  if (n < 0 || n > 30) throw UsageError{"'" + value + "' is not a number of decimals (0 to 30)"};
  return static_cast<int>(n);
}

// Supplies the default for an optional trailing argument, so "CurrencyToStrF 5" runs with "2"
// decimals.
QLString Optional(const Args& a, size_t i, const char* fallback) { return i < a.size() ? a[i] : QLString(fallback); }

// The arguments text is printed as usage, and its first word names the expected kind when a
// conversion rejects its input; minArgs and maxArgs bound the count of arguments after the
// function name.
struct AmountFunction {
  const char* name;
  const char* arguments;
  size_t minArgs;
  size_t maxArgs;
  std::function<QLString(const Args&)> run;
};

// Built once on first use; each lambda reads a[0] directly because Run has already checked the
// count against minArgs, and reads later arguments only through Optional.
const std::vector<AmountFunction>& Functions() {
  static const std::vector<AmountFunction> functions = {
      {"CurrencyToAs400", "AMOUNT", 1, 1, [](const Args& a) { return CurrencyToAs400(a[0]); }},
      {"As400ToCurrency", "AS400", 1, 1, [](const Args& a) { return As400ToCurrency(a[0]); }},
      {"As400ToStrF", "AS400", 1, 1, [](const Args& a) { return As400ToStrF(a[0]); }},
      {"CurrencyToStrF", "AMOUNT [DECIMALS=2]", 1, 2,
       [](const Args& a) { return CurrencyToStrF(a[0], Count(Optional(a, 1, "2"))); }},
      {"StrFToCurrency", "TEXT", 1, 1, [](const Args& a) { return StrFToCurrency(a[0]); }},
      {"StrFToAs400", "TEXT", 1, 1, [](const Args& a) { return StrFToAs400(a[0]); }},
      {"StrToCurrency", "TEXT", 1, 1, [](const Args& a) { return StrToCurrency(a[0]); }},
      {"AmountToUpcase", "AMOUNT [CURRENCY=10]", 1, 2,
       [](const Args& a) { return AmountToUpcase(a[0], Optional(a, 1, "10")); }},
      {"StrToUpcase", "AMOUNT [CURRENCY=10]", 1, 2,
       [](const Args& a) { return StrToUpcase(a[0], Optional(a, 1, "10")); }},
      {"As400ToUpcase", "AS400 [CURRENCY=10]", 1, 2,
       [](const Args& a) { return As400ToUpcase(a[0], Optional(a, 1, "10")); }},
      {"StrToEngUpcase", "AMOUNT", 1, 1, [](const Args& a) { return StrToEngUpcase(a[0]); }},
      {"DisplayDate", "YYYYMMDD [DASHED=0]", 1, 2,
       [](const Args& a) { return DisplayDate(a[0], Flag(Optional(a, 1, "0"))); }},
      {"DisplayDateTime", "YYYYMMDDHHMMSS [DASHED=1]", 1, 2,
       [](const Args& a) { return DisplayDateTime(a[0], Flag(Optional(a, 1, "1"))); }},
      {"ChangDateFormat", "YYYY-MM-DD", 1, 1, [](const Args& a) { return ChangDateFormat(a[0]); }},
      {"Months2MHNO", "MONTHS", 1, 1, [](const Args& a) { return Months2MHNO(a[0]); }},
      {"DateToUpcase", "YYYYMMDD", 1, 1, [](const Args& a) { return DateToUpcase(a[0]); }},
      {"CheckSum", "TEXT", 1, 1, [](const Args& a) { return CheckSum(a[0]); }},
      {"INRTToAs400", "RATE", 1, 1, [](const Args& a) { return INRTToAs400(a[0]); }},
      {"FormatINRT", "RATE [PERCENT=1]", 1, 2,
       [](const Args& a) { return FormatINRT(a[0], Flag(Optional(a, 1, "1"))); }},
  };
  return functions;
}

// Returns 2 so callers can return it as the exit status; --help subtracts 2 to exit 0 with the
// list on stdout.
int Usage(std::ostream& out) {
  out << "usage: kvtool amount FUNCTION ARG... [--big5] [--gbk]\nfunctions:\n";
  for (const AmountFunction& f : Functions()) out << "  " << f.name << " " << f.arguments << "\n";
  return 2;
}

// Bytes that are not text of the code page (CheckSum gives such bytes) are
// shown as \xHH so the terminal shows every byte.
std::string Escaped(const std::string& bytes) {
  // Each byte gives its high nibble, then its low one: 0xC4 becomes \xC4, and a backslash becomes
  // \x5C so it cannot be mistaken for an escape.
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Flags may appear anywhere; the other words are the function name, then its arguments in order.
// The steps are: look up, count check, code page, argument conversion, run, result check, output
// conversion.
int Run(const std::vector<std::string>& rawArgs) {
  bool big5 = false, raw = false;
  std::vector<std::string> words;
  for (const std::string& a : rawArgs) {
    if (a == "--big5")
      big5 = true;
    else if (a == "--gbk")
      raw = true;
    else if (a == "--help" || a == "-h")
      return Usage(std::cout) - 2;
    else
      words.push_back(a);
  }
  if (words.empty()) return Usage(std::cerr);

  const AmountFunction* function = nullptr;
  // There is no break, so a later entry with the same name would win; the names listed are all
  // distinct.
  for (const AmountFunction& f : Functions()) {
    if (words[0] == f.name) function = &f;
  }
  if (function == nullptr) {
    std::cerr << "kvtool amount: unknown function '" << words[0] << "'\n";
    return Usage(std::cerr);
  }
  // words is not empty here, so this cannot underflow.
  size_t count = words.size() - 1;
  if (count < function->minArgs || count > function->maxArgs) {
    std::cerr << "kvtool amount: " << function->name << " takes " << function->arguments << " (" << count
              << " argument" << (count == 1 ? "" : "s") << " given)\n";
    return 2;
  }

  // The module's texts are Big5 on a Big5 system, GBK otherwise.
  CodePage module = big5 ? CodePage::Big5 : CodePage::Gbk;
  // Set before the arguments are converted and the function runs, so the conversions behave as on
  // a Big5 system.
  if (big5) SetSystemCodePage(950);
  Args args;
  for (size_t i = 1; i < words.size(); ++i) {
    std::string converted, error;
    // With --gbk the bytes pass untouched; otherwise an argument that will not convert stops the
    // run with status 1, and i is its 1-based position after the function name.
    if (raw) {
      converted = words[i];
    } else if (!ConvertCodePage(words[i], CodePage::Utf8, module, converted, error)) {
      std::cerr << "kvtool amount: argument " << i << ": " << error << "\n";
      return 1;
    }
    args.push_back(QLString(std::move(converted)));
  }

  QLString result;
  try {
    // Flag and Count run inside the lambda, so a bad flag or decimal count surfaces here as status
    // 2.
    result = function->run(args);
  } catch (const UsageError& e) {
    std::cerr << "kvtool amount: " << function->name << ": " << e.text << "\n";
    return 2;
  }
  // Conversions give "" for a text that is not of their form.
  if (result.empty() && !args[0].empty()) {
    std::string kind = function->arguments;
    kind = kind.substr(0, kind.find(' '));
    std::cerr << "kvtool amount: " << function->name << ": '" << words[1] << "' is not a valid " << kind << "\n";
    return 1;
  }

  std::string shown, error;
  // A result that will not convert to UTF-8, such as CheckSum's bytes, is printed wholly escaped
  // instead of failing.
  if (raw) {
    shown = result;
  } else if (!ConvertCodePage(result, module, CodePage::Utf8, shown, error)) {
    shown = Escaped(result);
  }
  std::cout << shown << "\n";
  std::cout.flush();
  // Exits 1 if writing to stdout failed.
  return std::cout ? 0 : 1;
}

// Makes Run reachable as the "amount" subcommand, with this usage line.
KvToolRegistration reg({"amount", "amount FUNCTION ARG... [--big5] [--gbk]", &Run});

}  // namespace
