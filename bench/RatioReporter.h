#pragma once
// A console reporter that keeps each benchmark's time per iteration, so a program can print how
// its figure compares with its baseline from the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        perIteration_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio(const char* what, const std::string& ours, const std::string& baseline) const {
    auto a = perIteration_.find(ours), b = perIteration_.find(baseline);
    if (a == perIteration_.end() || b == perIteration_.end() || b->second <= 0) return;
    std::printf("%s: ours / baseline = %.3fx\n", what, a->second / b->second);
  }

 private:
  std::map<std::string, double> perIteration_;
};
