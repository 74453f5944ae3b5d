// The right-to-left correction against FriBidi on the same 10,000 lines of Arabic words mixed
// with numbers, Latin words and punctuation, UTF-8 in and UTF-8 out on both sides:
// RTLCorrecter.Correct (shaping, lam-alef ligatures, reordering) against FriBidi's UTF-8
// conversion, Arabic shaping with ligatures and line reordering in a right-to-left paragraph.
// Prints our time over FriBidi's.
#include <benchmark/benchmark.h>
#include <fribidi.h>

#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "ui/RTLCorrecter.h"
#include "ui/TextCodePoints.h"
#include "ui/test/support/ArabicLines.h"
#include "ui/test/support/FriBidiReference.h"

namespace {

constexpr size_t kLines = 10000;

const std::vector<std::string>& Lines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    for (const auto& line : RtlTest::ArabicLines(kLines, true, 11, true))
      out.push_back(Halvorn::UI::TextCodePoints::ToUtf8(line));
    return out;
  }();
  return lines;
}

void BM_RTLCorrecter_Correct(benchmark::State& state) {
  for (auto _ : state) {
    size_t bytes = 0;
    for (const std::string& line : Lines())
      bytes += ArabicShaping::RTLCorrecter::Correct(line, false, ArabicShaping::NumberStyles::Arabic).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLines));
}

void BM_FriBidi_ShapeReorder(benchmark::State& state) {
  RtlTest::FriBidiReference fribidi;
  std::vector<FriBidiChar> logical;
  std::string out;
  for (auto _ : state) {
    size_t bytes = 0;
    for (const std::string& line : Lines()) {
      logical.resize(line.size());
      const FriBidiStrIndex n = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, line.data(),
                                                           static_cast<FriBidiStrIndex>(line.size()), logical.data());
      const std::u32string visual = fribidi.Visual(std::u32string(logical.begin(), logical.begin() + n));
      out.resize(visual.size() * 4 + 1);
      bytes += fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, reinterpret_cast<const FriBidiChar*>(visual.data()),
                                          static_cast<FriBidiStrIndex>(visual.size()), out.data());
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLines));
}

BENCHMARK(BM_RTLCorrecter_Correct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FriBidi_ShapeReorder)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("RTLCorrecter.Correct (10,000 lines) vs FriBidi shaping and reordering",
                      "BM_RTLCorrecter_Correct", "BM_FriBidi_ShapeReorder");
  benchmark::Shutdown();
  return 0;
}
