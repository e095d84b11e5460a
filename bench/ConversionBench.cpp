// Amount conversions per second, over 1,024 amounts of every size a payment
// list holds (a few cents up to 13 integer digits, a tenth of them negative).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/SystemCodePage.h"
#include "format/AmountFormat.h"
#include "format/AmountUpcase.h"

namespace {

// Built once from seed 4242. Each amount has a sign one time in ten, a first digit that is never
// zero, n - 1 further integer digits and two decimals. For example, n = 3 can give "-407.25".
const std::vector<QLString>& Amounts() {
  static const std::vector<QLString> amounts = [] {
    std::mt19937_64 rng(4242);
    std::uniform_int_distribution<int> length(1, 13), digit(0, 9), tenth(0, 9);
    std::vector<QLString> out;
    for (int i = 0; i < 1024; ++i) {
      std::string text = tenth(rng) == 0 ? "-" : "";
      int n = length(rng);
      text += static_cast<char>('1' + digit(rng) % 9);
      for (int k = 1; k < n; ++k) text += static_cast<char>('0' + digit(rng));
      text += '.';
      text += static_cast<char>('0' + digit(rng));
      text += static_cast<char>('0' + digit(rng));
      out.push_back(QLString(text));
    }
    return out;
  }();
  return amounts;
}

// The reverse benchmark's inputs are the same amounts already converted by CurrencyToAs400, so
// both directions cover equal values.
const std::vector<QLString>& As400Amounts() {
  static const std::vector<QLString> as400 = [] {
    std::vector<QLString> out;
    for (const QLString& a : Amounts()) out.push_back(CurrencyToAs400(a));
    return out;
  }();
  return as400;
}

// One conversion per iteration, cycling through the inputs; after index 1023 it wraps to 0. Items
// equal iterations, so the rate is conversions per second.
template <typename Fn>
void Run(benchmark::State& state, const std::vector<QLString>& inputs, Fn fn) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fn(inputs[i]));
    i = (i + 1) % inputs.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CurrencyToAs400(benchmark::State& state) {
  Run(state, Amounts(), [](const QLString& s) { return CurrencyToAs400(s); });
}
void BM_As400ToCurrency(benchmark::State& state) {
  Run(state, As400Amounts(), [](const QLString& s) { return As400ToCurrency(s); });
}
void BM_CurrencyToStrF(benchmark::State& state) {
  Run(state, Amounts(), [](const QLString& s) { return CurrencyToStrF(s, 2); });
}
void BM_AmountToUpcase(benchmark::State& state) {
  Run(state, Amounts(), [](const QLString& s) { return AmountToUpcase(s, "10"); });
}
// Code page 950 is set only for this run, and the earlier page is restored afterwards so the
// benchmarks that follow use it again.
void BM_AmountToUpcaseBig5(benchmark::State& state) {
  int saved = GetSystemCodePage();
  SetSystemCodePage(950);
  Run(state, Amounts(), [](const QLString& s) { return AmountToUpcase(s, "10"); });
  SetSystemCodePage(saved);
}

BENCHMARK(BM_CurrencyToAs400);
BENCHMARK(BM_As400ToCurrency);
BENCHMARK(BM_CurrencyToStrF);
BENCHMARK(BM_AmountToUpcase);
BENCHMARK(BM_AmountToUpcaseBig5);

}  // namespace
