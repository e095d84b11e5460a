// The check of a 9,999-row batch of payment records, every field of every row
// checked as an import or a batch submission checks it: accounts, payee name,
// amount, bank, province and city, usage, e-mail, mobile number, dates, time,
// branch number and reference. One row in twenty carries a bad value.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "core/QLPropertyVector.h"
#include "format/FieldCheck.h"
#include "format/FieldCheckCodes.h"

namespace {

constexpr int kRows = 9999;

// Returns n decimal digits drawn uniformly, so leading zeros occur and n = 0 gives an empty
// string; for example n = 3 can give "007".
QLString Digits(std::mt19937_64& rng, int n) {
  std::uniform_int_distribution<int> d(0, 9);
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + d(rng));
  return QLString(s);
}

// Uniform choice over the whole array; N is deduced from the array reference, so adding an entry
// to a word list needs no other change.
template <size_t N>
const char* Pick(std::mt19937_64& rng, const char* const (&words)[N]) {
  return words[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

// Built once, on the first call, by the lambda below. The fixed seed makes every run check the
// same rows, so failed_fields is comparable between runs.
const QLPropertyVector& Batch() {
  static const QLPropertyVector batch = [] {
    static const char* const names[] = {"深圳市某某科技有限公司", "张三", "上海某某贸易有限公司",
                                        "北京某某建设集团有限公司", "李四"};
    static const char* const banks[] = {"招商银行深圳分行营业部", "中国工商银行北京海淀支行", "深圳农村商业银行",
                                        "上海农村信用社", "中国建设银行上海分行"};
    static const char* const places[][2] = {{"广东省", "深圳市"}, {"北京市", "北京市"}, {"上海市", ""},
                                            {"浙江省", "杭州市"}, {"内蒙古自治区", "锡林郭勒盟"}};
    static const char* const usages[] = {"货款", "工程款", "服务费 2009年第3期", "差旅费报销"};
    // Every field draws from this one generator in a fixed order, so reordering or adding a draw
    // changes the whole batch and its failure count.
    std::mt19937_64 rng(9999);
    // A draw of twenty is 0 with probability 1/20. The cents value only gives the integer part
    // after dividing by 100, 0 to 999,999; the two decimals are separate digits.
    std::uniform_int_distribution<int> twenty(0, 19), cents(1, 99999999);
    QLPropertyVector rows;
    rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
      QLProperty r;
      const auto& place = places[std::uniform_int_distribution<int>(0, 4)(rng)];
      r["CLTACC"] = "7559" + Digits(rng, 11);
      // cents 12,345,678 gives "123456" followed by "." and two drawn digits, such as "123456.07".
      r["TRSAMT"] = QLString::FromInt(cents(rng) / 100) + "." + Digits(rng, 2);
      r["REVACC"] = "6225-" + Digits(rng, 14);
      r["REVNAM"] = Pick(rng, names);
      r["REVBNK"] = Pick(rng, banks);
      r["REVPRV"] = place[0];
      r["REVCIT"] = place[1];
      r["TRSUSE"] = Pick(rng, usages);
      r["REVEML"] = "payee" + Digits(rng, 4) + "@example.com.cn";
      r["REVMOB"] = "139" + Digits(rng, 8);
      // Derived from i rather than drawn: months 1 to 9, days 10 to 19. For i = 12 this gives
      // "2009-04-12", EPTDAT "20091212" and EPTTIM "123000".
      r["INTDAT"] = "2009-0" + QLString::FromInt(1 + i % 9) + "-1" + QLString::FromInt(i % 10);
      r["EPTDAT"] = "2009121" + QLString::FromInt(i % 10);
      r["EPTTIM"] = "1" + QLString::FromInt(i % 10) + "3000";
      r["BRDNBR"] = Digits(rng, 12);
      r["REFNBR"] = "REF" + Digits(rng, 10);
      // k chooses the field and its replacement value together, so keys and bad must stay
      // index-aligned.
      if (twenty(rng) == 0) {
        static const char* const keys[] = {"TRSAMT", "REVACC", "REVBNK", "REVEML", "EPTDAT", "REVCIT"};
        static const char* const bad[] = {"1.234", "6225 88", "某某公司", "payee@", "20090230", "某某"};
        int k = std::uniform_int_distribution<int>(0, 5)(rng);
        r[keys[k]] = bad[k];
      }
      rows.push_back(std::move(r));
    }
    return rows;
  }();
  return batch;
}

// Checks one record; returns the number of failed fields.
int CheckRecord(const QLProperty& r) {
  // code is shared by every check and never read here; only the boolean results are counted.
  QLString code;
  int failed = 0;
  // A field checked by two tests joined with && counts as one failure. Short-circuiting skips
  // CheckLength once the first test fails, which also affects the timing.
  auto fail = [&](bool ok) { failed += ok ? 0 : 1; };
  QLString cltacc = r.GetValue("CLTACC");
  fail(CheckAccountNo(cltacc, code) && CheckLength(cltacc, 1, 35));
  fail(CheckAmount(r.GetValue("TRSAMT"), code));
  QLString revacc = r.GetValue("REVACC");
  fail(CheckAccountNo(revacc, code) && CheckLength(revacc, 1, 35));
  QLString revnam = r.GetValue("REVNAM");
  fail(CheckName(revnam, code) && CheckLength(revnam, 1, 200));
  QLString revbnk = r.GetValue("REVBNK");
  fail(CheckBankName(revbnk, code) && CheckLength(revbnk, 1, 200));
  // Province and city are checked as one pair, one count at most.
  fail(CheckPlace(r.GetValue("REVPRV"), r.GetValue("REVCIT"), code));
  fail(CheckLength(r.GetValue("TRSUSE"), 1, 60));
  fail(CheckEmail(r.GetValue("REVEML"), code));
  fail(CheckMobileNo(r.GetValue("REVMOB"), code));
  // The import date goes through IsDate, which takes no code, while the execution date uses
  // CheckDate.
  fail(IsDate(r.GetValue("INTDAT")));
  fail(CheckDate(r.GetValue("EPTDAT"), code));
  fail(CheckTime(r.GetValue("EPTTIM"), code));
  QLString brdnbr = r.GetValue("BRDNBR");
  // The branch number must be digits and exactly 12 long.
  fail(CheckNumber(brdnbr, code) && CheckLength(brdnbr, 12, 12));
  QLString refnbr = r.GetValue("REFNBR");
  // The reference may be empty, up to 30 alphanumeric characters.
  fail(IsAlphanumeric(refnbr) && CheckLength(refnbr, 0, 30));
  return failed;
}

void BM_CheckPaymentBatch(benchmark::State& state) {
  const QLPropertyVector& batch = Batch();
  int failed = 0;
  for (auto _ : state) {
    // Reset each pass so the counter reports the failures of one batch, not a sum over iterations.
    failed = 0;
    for (const QLProperty& r : batch) failed += CheckRecord(r);
    benchmark::DoNotOptimize(failed);
  }
  // Items are rows, so items per second reads as rows checked per second.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(batch.size()));
  state.counters["rows"] = static_cast<double>(batch.size());
  state.counters["failed_fields"] = failed;
  state.counters["batches_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CheckPaymentBatch)->Unit(benchmark::kMillisecond);

}  // namespace
