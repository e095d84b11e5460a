#pragma once

// A reader's figure beside its raw baseline, taken in the same run: on a
// machine shared with other work the absolute times swing with the load,
// while the ratio of two measurements taken minutes apart much less. The
// console output is Google Benchmark's own; after it, one line per pair.
// With --benchmark_repetitions the medians are compared.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct TBaselinePair {
  const char* Reader;    // benchmark name
  const char* Baseline;  // benchmark name
  const char* Label;     // what the ratio says
  // true: reader time / baseline time (lower is better); false: baseline
  // time / reader time, the reader's speed as a share of the baseline's.
  bool TimeShare;
};

class TBaselineReporter : public benchmark::ConsoleReporter {
 public:
  explicit TBaselineReporter(std::vector<TBaselinePair> pairs)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        errors_[run.run_name.str()] = run.error_message;
        continue;
      }
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (!median && !single) continue;
      // Manual times (a tool's own clock) are carried as real time.
      times_[run.run_name.str()] = run.GetAdjustedCPUTime() > 0 && !IsManual(run) ? run.GetAdjustedCPUTime()
                                                                                   : run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios to the raw baselines (CPU time; medians when repeated):\n");
    for (const TBaselinePair& p : pairs_) {
      auto reader = times_.find(p.Reader);
      auto baseline = times_.find(p.Baseline);
      if (reader == times_.end() || baseline == times_.end()) {
        auto error = errors_.find(p.Baseline);
        std::printf("  %-46s %s\n", p.Label,
                    error != errors_.end() ? error->second.c_str() : "not measured in this run");
        continue;
      }
      double ratio = p.TimeShare ? reader->second / baseline->second : baseline->second / reader->second;
      std::printf("  %-46s %.3f\n", p.Label, ratio);
    }
  }

 private:
  static bool IsManual(const Run& run) { return run.run_name.time_type == "manual_time"; }

  std::vector<TBaselinePair> pairs_;
  std::map<std::string, double> times_;
  std::map<std::string, std::string> errors_;
};

// main() of a benchmark that reports ratios.
inline int RunWithBaselines(int argc, char** argv, std::vector<TBaselinePair> pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TBaselineReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
