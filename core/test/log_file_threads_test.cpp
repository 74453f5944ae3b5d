/*
 * Puts the log under load from eight threads at once and checks the two results that locking must
 * guarantee. One test mixes three ways of writing to the log file and then looks for each expected
 * entry, whole and exactly once. The other counts callback deliveries with atomics to show that
 * they neither overlap nor continue after removal. The fixture points the process-wide data path
 * at a private folder and fixes the clock, so the expected text can be built before the threads
 * start.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"

namespace Halvorn {
namespace {

namespace fs = std::filesystem;

constexpr int kThreads = 8;
constexpr int kPerThread = 150;

class LogThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedData_ = Engine::Application::persistentDataPath;
    const char* env = std::getenv("HALVORN_TEST_TMP");
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep parallel test runs out of each other's folders.
    dir_ = (fs::path(env ? env : ::testing::TempDir()) /
            (std::string("logthreads_") + info->name() + "_" + std::to_string(getpid()))).string();
    fs::remove_all(dir_);
    Engine::Application::persistentDataPath = dir_;
    Log::SetClock([] { return LocalTime{2024, 3, 7, 12, 0, 0, 0}; });
    Log::LogLevel = LogLevel::All;
  }
  void TearDown() override {
    // Switch the file off before the data path is restored and the folder deleted, so no later
    // message is written there.
    Log::IsLogFile(false);
    Log::SetClock(nullptr);
    Log::LogLevel = LogLevel::Info;
    Engine::Application::persistentDataPath = savedData_;
    fs::remove_all(dir_);
  }
  std::string savedData_, dir_;
};

// Names one message; a long run of one letter per thread makes any interleaving a torn entry.
std::string Tag(int t, int m) {
  std::string tag = std::to_string(t);
  tag.insert(0, 1, 't');
  tag += " m";
  tag += std::to_string(m);
  // The space closes the number: without it, a search for m1 would also match m10 to m19.
  tag += ' ';
  tag.append(300, char('a' + t));
  return tag;
}

TEST_F(LogThreadsTest, ConcurrentFileWritesNeverInterleave) {
  Log::IsLogFile(true);
  std::vector<std::string> expected;
  for (int t = 0; t < kThreads; t++) {
    for (int m = 0; m < kPerThread; m++) {
      std::string tag = Tag(t, m);
      switch (m % 3) {
        // Each route ends differently: a log line has its own two newlines and gets two more in
        // the file, an engine message is condition plus stack plus two, and LogToFile adds
        // nothing.
        case 0: expected.push_back("[12:00:00.0000]info " + tag + "\n\n\n\n"); break;
        case 1: expected.push_back("engine " + tag + "stack " + tag + "\n\n"); break;
        default: expected.push_back("direct " + tag + "\n"); break;
      }
    }
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([t] {
      for (int m = 0; m < kPerThread; m++) {
        std::string tag = Tag(t, m);
        switch (m % 3) {
          case 0: Log::Info("info {0}", tag); break;
          case 1: Engine::EngineLog::Write(Engine::LogType::Exception, "engine " + tag, "stack " + tag); break;
          default: Log::LogToFile("direct " + tag + "\n"); break;
        }
      }
    });
  }
  for (auto& th : threads) th.join();

  std::ifstream in(Log::GetLogPath(), std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string content = ss.str();
  size_t total = 0;
  for (const std::string& e : expected) {
    // Each entry is found once and the sizes add up to the file's size, so the file holds nothing
    // else.
    total += e.size();
    size_t at = content.find(e);
    ASSERT_NE(at, std::string::npos) << "torn or missing: " << e.substr(0, 40);
    EXPECT_EQ(content.find(e, at + 1), std::string::npos) << "twice: " << e.substr(0, 40);
  }
  EXPECT_EQ(content.size(), total);
}

TEST_F(LogThreadsTest, DeliveriesNeverOverlapAndStopAfterRemoval) {
  std::atomic<int> inside{0}, overlaps{0}, deliveries{0}, late{0};
  std::atomic<bool> removed{false};
  int id = Log::AddLogCallback([&](const std::string&, const std::string&, LogLevel) {
    if (removed) late++;
    // fetch_add returns the earlier value, so anything but 0 means another delivery was still
    // inside.
    if (inside.fetch_add(1) != 0) overlaps++;
    deliveries++;
    inside.fetch_sub(1);
  });
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int m = 0; m < kPerThread; m++) {
        if (m % 2)
          Log::Warning("w {0} {1}", t, m);
        else
          Engine::EngineLog::Log("plain");
      }
    });
  }
  // The threads spin until this is set, so they start logging together and not one by one as they
  // are created.
  go = true;
  for (auto& th : threads) th.join();
  // Both kinds of message count, own warnings and plain engine lines: 8 threads times 150 gives
  // 1200.
  EXPECT_EQ(deliveries.load(), kThreads * kPerThread);

  // Remove while other threads keep logging: nothing reaches the callback afterwards.
  std::atomic<bool> stop{false};
  std::thread noisy([&] {
    while (!stop) Log::Info("noise");
  });
  while (deliveries < kThreads * kPerThread + 10) std::this_thread::yield();
  // At least ten noise messages have arrived by now, so the removal happens while the other thread
  // is really logging.
  Log::RemoveLogCallback(id);
  // Set only once the removal has returned; a delivery that begins after this point counts as
  // late.
  removed = true;
  for (int i = 0; i < 50; i++) Log::Info("after");
  stop = true;
  noisy.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(late.load(), 0);
}

}  // namespace
}  // namespace Halvorn
