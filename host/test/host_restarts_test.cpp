// The whole sample through 20 soft restarts with --fast: each run as quick as the early ones,
// memory flat, no call into a replaced Lua environment, and the usual ending reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/test/util_test_dir.h"
#include "host/test/SampleRestarts.h"
#include "tools/devserver/GameServer.h"
#include "tools/devserver/GateServer.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // their shadow memory and quarantine change time and memory
#else
constexpr bool kSanitized = false;
#endif

TEST(HostRestarts, TwentySoftRestartsOfTheSampleStayAsQuickAndAsSmallAsTheFirst) {
  if (kSanitized) GTEST_SKIP() << "measures time and memory, which the sanitizers change";
  Halvorn::DevServer::GateServer gate;  // answers "no update"
  Halvorn::DevServer::GameServer game;
  const std::string data = Halvorn::TestSupport::FreshDir();
  constexpr int kRestarts = 20;
  auto r = Halvorn::SampleRestarts::Play(
      HALVORN_APP, {"--fast", "--quiet", "--seconds", "60", "--data", data, "--gate", gate.Url(), "--game-server", game.Address()},
      kRestarts, 70);
  ASSERT_EQ(r.status, 0) << r.output.substr(r.output.size() > 4000 ? r.output.size() - 4000 : 0);
  ASSERT_EQ(r.runs.size(), size_t(kRestarts + 1));
  for (int i = 0; i <= kRestarts; ++i) ASSERT_EQ(r.runs[i].number, i + 1);
  EXPECT_NE(r.output.find("Init: 240 frames later the sample game quits"), std::string::npos) << "the usual ending";
  EXPECT_EQ(r.output.find("[exception]"), std::string::npos);
  for (const char* dead : {"Lua environment disposed", "disposed Lua environment"})
    EXPECT_EQ(r.output.find(dead), std::string::npos) << "a call into a replaced environment: " << dead;

  // The early runs (2 to 5: the first one also starts the app) set the pace of the restarts.
  // Each run's CPU time is held to twice theirs (two clock ticks of slack); wall time, which a
  // busy machine stretches now and then, by the median of each five runs against theirs.
  auto median = [&](int first, int count, double Halvorn::SampleRestarts::Run::*field) {
    std::vector<double> v;
    for (int i = first; i < first + count; ++i) v.push_back(r.runs[i].*field);
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  double earlyCpu = 0;
  for (int i = 1; i <= 4; ++i) earlyCpu = std::max(earlyCpu, r.runs[i].cpuSeconds);
  const double earlyWall = median(1, 4, &Halvorn::SampleRestarts::Run::wallSeconds);
  std::string table;
  for (const Halvorn::SampleRestarts::Run& run : r.runs)
    table += "run " + std::to_string(run.number) + ": " + std::to_string(run.wallSeconds) + " s, cpu " +
             std::to_string(run.cpuSeconds) + " s, " + std::to_string(run.rssMB) + " MB\n";
  for (int i = 5; i < kRestarts; ++i)
    EXPECT_LE(r.runs[i].cpuSeconds, 2 * earlyCpu + 0.02) << "run " << r.runs[i].number << "\n" << table;
  for (int first = 5; first + 5 <= kRestarts; first += 5)
    EXPECT_LE(median(first, 5, &Halvorn::SampleRestarts::Run::wallSeconds), 2 * earlyWall)
        << "runs " << first + 1 << " to " << first + 5 << "\n" << table;
  EXPECT_LE(r.runs[kRestarts - 1].rssMB, r.runs[4].rssMB + 4) << "memory after run 20 against run 5\n" << table;
}

}  // namespace
