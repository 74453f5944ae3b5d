// KTool.GetIpAddress: a host name is resolved on a worker and answered on the main thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/KTool.h"
#include "platform/engine/MainThreadQueue.h"

namespace Halvorn {
namespace {

// Runs the main thread's posted work until `done` holds.
template <class F>
void PumpUntil(F done) {
  // A lookup's callback runs inside Drain, on the thread that calls PumpUntil, so the flags it
  // sets need no lock.
  while (!done()) {
    Engine::MainThreadQueue::Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST(KToolLookupTest, HostNamesAreAnsweredOnTheMainThread) {
  std::optional<std::string> localhost;
  int calls = 0;
  std::thread::id caller;
  // The lambda holds references to locals, so the test must pump until it has run before
  // returning.
  KTool::GetIpAddress("localhost", [&](std::optional<std::string> a) {
    ++calls;
    localhost = a;
    caller = std::this_thread::get_id();
  });
  EXPECT_EQ(calls, 0) << "not before the main thread picks the answer up";
  PumpUntil([&] { return calls > 0; });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(caller, std::this_thread::get_id());
  ASSERT_TRUE(localhost);
  // Which loopback address comes first depends on the machine, so IPv4 and IPv6 are both accepted.
  EXPECT_TRUE(*localhost == "127.0.0.1" || *localhost == "::1") << *localhost;
}

TEST(KToolLookupTest, AFailedLookupAnswersNone) {
  bool called = false;
  // Starts with a value so that the final comparison proves the callback stored an empty answer.
  std::optional<std::string> answer = "unset";
  KTool::GetIpAddress("", [&](std::optional<std::string> a) {
    called = true;
    answer = a;
  });
  PumpUntil([&] { return called; });
  EXPECT_EQ(answer, std::nullopt);
}

TEST(KToolLookupTest, ManyLookupsAtOnceEachAnswerOnce) {
  int answered = 0;
  for (int i = 0; i < 8; ++i) KTool::GetIpAddress("localhost", [&](std::optional<std::string>) { ++answered; });
  PumpUntil([&] { return answered == 8; });
  // One more drain gives a duplicate answer still in the queue the chance to push the count past
  // 8.
  Engine::MainThreadQueue::Drain();
  EXPECT_EQ(answered, 8);
}

}  // namespace
}  // namespace Halvorn
