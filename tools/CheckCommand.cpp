// kvtool check FUNCTION VALUE [ARG...] [--big5] [--gbk]: runs one validation
// by its name. Predicates print "true" or "false"; the checks that name their
// failure print "ok" or their message code. The exit status is 0 for "true"
// or "ok", 1 for "false" or a code, 2 for wrong usage. Arguments are UTF-8 on
// the terminal and are handed to the check as GBK, or as Big5 with --big5
// (place and bank names as a traditional-Chinese installation holds them);
// --gbk passes the bytes unchanged.
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "format/FieldCheck.h"
#include "format/FieldCheckCodes.h"
#include "tools/KvTool.h"

namespace {

using Args = std::vector<QLString>;

struct UsageError {
  std::string text;
};

// Parses a number argument. Any negative result is refused, including the -1 given to ToIntDef as
// its default, and so is anything above 1000000000, which keeps the cast to int in range. For
// example, "12" gives 12, while "-3" and "2000000000" raise a UsageError, which Run reports with
// status 2.
int Number(const QLString& value) {
  long long n = value.ToIntDef(-1);
  if (n < 0 || n > 1000000000) throw UsageError{"'" + value + "' is not a non-negative number"};
  return static_cast<int>(n);
}

// The printed answer; `valid` decides the exit status.
struct Answer {
  std::string text;
  bool valid;
};

Answer Predicate(bool value) { return {value ? "true" : "false", value}; }

// Adapts the checks that report a code through an out-parameter. The code is printed only when the
// check fails; success always prints "ok".
Answer Coded(bool (*check)(const QLString&, QLString&), const QLString& value) {
  QLString code;
  bool ok = check(value, code);
  return {ok ? "ok" : code, ok};
}

struct CheckFunction {
  const char* name;
  const char* arguments;
  size_t argCount;
  std::function<Answer(const Args&)> run;
};

// #fn turns the function's name into the command-line name, so typing "IsDate" runs IsDate. The
// single "VALUE" argument is declared as argCount 1.
#define KV_PREDICATE(fn) {#fn, "VALUE", 1, [](const Args& a) { return Predicate(fn(a[0])); }}
#define KV_CODED(fn) {#fn, "VALUE", 1, [](const Args& a) { return Coded(fn, a[0]); }}

// Built once, on first use, and shared by Usage and Run. Its order is the order that help lists
// the functions in.
const std::vector<CheckFunction>& Functions() {
  static const std::vector<CheckFunction> functions = {
      KV_PREDICATE(IsDate),
      {"IsDateA", "YEAR MONTH DAY", 3,
       [](const Args& a) { return Predicate(IsDateA(Number(a[0]), Number(a[1]), Number(a[2]))); }},
      KV_PREDICATE(IsTime),
      KV_PREDICATE(IsCurrency),
      KV_PREDICATE(IsMobil),
      KV_PREDICATE(IsTelphone),
      KV_PREDICATE(IsEmail),
      KV_PREDICATE(IsAccount),
      KV_PREDICATE(IsProvince),
      KV_PREDICATE(IsCity),
      KV_PREDICATE(IsMunicipality),
      KV_PREDICATE(IsName),
      KV_PREDICATE(IsAllDigit),
      KV_PREDICATE(IsAlphanumeric),
      KV_PREDICATE(IsAllChar),
      {"CheckLength", "VALUE MIN MAX", 3,
       [](const Args& a) { return Predicate(CheckLength(a[0], Number(a[1]), Number(a[2]))); }},
      KV_PREDICATE(IsSimplePasswd),
      KV_PREDICATE(CheckSwift),
      KV_PREDICATE(CheckSimplePasswd),
      KV_CODED(CheckBankName),
      KV_CODED(CheckAccountNo),
      KV_CODED(CheckMobileNo),
      KV_CODED(CheckEmail),
      KV_CODED(CheckIdentifier),
      KV_CODED(CheckDateTime),
      KV_CODED(CheckDate),
      KV_CODED(CheckTime),
      KV_CODED(CheckAmount),
      KV_CODED(CheckInterestRate),
      KV_CODED(CheckProvince),
      KV_CODED(CheckCity),
      KV_CODED(CheckName),
      KV_CODED(CheckPasswd),
      KV_CODED(CheckTelephone),
      KV_CODED(CheckNumber),
      {"CheckPlace", "PROVINCE CITY", 2,
       [](const Args& a) {
         // CheckPlace takes two values, so it cannot use KV_CODED, which is for one-value checks.
         // It follows the same ok/code rule as Coded.
         QLString code;
         bool ok = CheckPlace(a[0], a[1], code);
         return Answer{ok ? "ok" : code, ok};
       }},
  };
  return functions;
}

#undef KV_PREDICATE
#undef KV_CODED

int Usage(std::ostream& out) {
  out << "usage: kvtool check FUNCTION VALUE [ARG...] [--big5] [--gbk]\n"
         "prints true/false (Is..., CheckLength, CheckSwift, CheckSimplePasswd) or ok/CODE (Check...)\n"
         "functions:\n";
  for (const CheckFunction& f : Functions()) out << "  " << f.name << " " << f.arguments << "\n";
  return 2;
}

// Options may appear anywhere among the words. Everything that is not one of the flags below
// counts as a positional word: the first names the function and the rest are its arguments.
int Run(const std::vector<std::string>& rawArgs) {
  bool big5 = false, raw = false;
  std::vector<std::string> words;
  for (const std::string& a : rawArgs) {
    if (a == "--big5") {
      big5 = true;
    } else if (a == "--gbk") {
      raw = true;
    } else if (a == "--help" || a == "-h") {
      // Help asked for explicitly goes to standard output with status 0. Help shown for a mistake
      // goes to standard error with status 2.
      Usage(std::cout);
      return 0;
    } else {
      words.push_back(a);
    }
  }
  if (words.empty()) return Usage(std::cerr);
  if (big5 && raw) {
    std::cerr << "kvtool check: --big5 and --gbk exclude each other\n";
    return 2;
  }

  const CheckFunction* function = nullptr;
  for (const CheckFunction& f : Functions()) {
    // The scan does not stop at the first match, so if two entries had the same name the later one
    // would be used.
    if (words[0] == f.name) function = &f;
  }
  if (function == nullptr) {
    std::cerr << "kvtool check: unknown function '" << words[0] << "'\n";
    return Usage(std::cerr);
  }
  size_t count = words.size() - 1;
  // The argument count is checked before any lambda runs, so indexing a[0] to a[2] inside them
  // stays within the vector.
  if (count != function->argCount) {
    std::cerr << "kvtool check: " << function->name << " takes " << function->arguments << " (" << count
              << " argument" << (count == 1 ? "" : "s") << " given)\n";
    return 2;
  }

  Args args;
  for (size_t i = 1; i < words.size(); ++i) {
    std::string converted, error;
    // With --gbk the bytes are passed unchanged. Otherwise each argument is converted from UTF-8
    // to GBK, or to Big5 with --big5. The index i in the error message is the argument's 1-based
    // position after the function name.
    if (raw) {
      converted = words[i];
    } else if (!ConvertCodePage(words[i], CodePage::Utf8, big5 ? CodePage::Big5 : CodePage::Gbk, converted, error)) {
      std::cerr << "kvtool check: argument " << i << ": " << error << "\n";
      return 2;
    }
    args.push_back(QLString(std::move(converted)));
  }

  Answer answer;
  // Only Number throws UsageError, so a malformed number argument counts as wrong usage.
  try {
    answer = function->run(args);
  } catch (const UsageError& e) {
    std::cerr << "kvtool check: " << function->name << ": " << e.text << "\n";
    return 2;
  }
  std::cout << answer.text << "\n";
  // The output is flushed so that a failed write, such as a closed pipe, is seen here; it gives
  // status 2.
  std::cout.flush();
  if (!std::cout) return 2;
  return answer.valid ? 0 : 1;
}

// This static object runs before main and adds "check" to kvtool's command table.
KvToolRegistration reg({"check", "check FUNCTION VALUE [ARG...] [--big5] [--gbk]", &Run});

}  // namespace
