/*
 * Pins down how three pools differ in reuse order and in what they do when empty. `ObjectPool` and
 * `Pool` give back the last object released, `AudioPool` the oldest. An empty `ObjectPool` throws,
 * whereas an empty `Pool` creates an item and an empty `AudioPool` calls its generator. Callbacks
 * write to local lists or counters, so the tests can compare the exact calls.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "queues/AudioPool.h"
#include "queues/ObjectPool.h"
#include "queues/Pool.h"

namespace {

using Halvorn::AudioPool;
using Halvorn::ObjectPool;
using Halvorn::Pool;

struct Thing {
  explicit Thing(std::string n) : name(std::move(n)) {}
  std::string name;
};

// The tests look the log entry up by this text, so it has to change together with the message
// `ObjectPool` writes.
constexpr const char* kDoubleRelease = "Internal error. Trying to destroy object that is already released to pool.";

TEST(ObjectPoolTest, HandsOutLastReleasedFirstAndRunsCallbacksOncePerObject) {
  std::vector<std::string> events;
  ObjectPool<Thing> pool([&](const std::shared_ptr<Thing>& t) { events.push_back("get " + t->name); },
                         [&](const std::shared_ptr<Thing>& t) { events.push_back("release " + t->name); });
  auto a = std::make_shared<Thing>("A");
  auto b = std::make_shared<Thing>("B");
  pool.Release(a);
  pool.Release(b);
  EXPECT_EQ(pool.countInactive(), 2);
  EXPECT_EQ(pool.Get(), b);
  EXPECT_EQ(pool.Get(), a);
  EXPECT_EQ(pool.countInactive(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"release A", "release B", "get B", "get A"}));
}

TEST(ObjectPoolTest, EmptyPoolThrowsAndStaysUsable) {
  Engine::LogCapture log;
  ObjectPool<Thing> pool;
  EXPECT_THROW(pool.Get(), std::out_of_range);
  EXPECT_TRUE(log.Entries().empty());
  auto a = std::make_shared<Thing>("A");
  pool.Release(a);
  EXPECT_EQ(pool.Get(), a);
  EXPECT_THROW(pool.Get(), std::out_of_range);
}

TEST(ObjectPoolTest, DoubleReleaseOnTopIsLoggedAndNotPushedAgain) {
  Engine::LogCapture log;
  int releases = 0;
  ObjectPool<Thing> pool(nullptr, [&](const std::shared_ptr<Thing>&) { ++releases; });
  auto a = std::make_shared<Thing>("A");
  pool.Release(a);
  // The object is still on top of the stack from the line before, which is the case this test
  // covers.
  pool.Release(a);
  EXPECT_EQ(log.Count(kDoubleRelease, Engine::LogType::Error), 1);
  EXPECT_EQ(pool.countInactive(), 1);
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(pool.Get(), a);
  // A second stored copy would be handed out here; the throw shows the object was kept once.
  EXPECT_THROW(pool.Get(), std::out_of_range);
}

TEST(ObjectPoolTest, EqualButDistinctObjectsAreNotDoubleReleases) {
  Engine::LogCapture log;
  ObjectPool<Thing> pool;
  pool.Release(std::make_shared<Thing>("same"));
  pool.Release(std::make_shared<Thing>("same"));
  // Both stay because a double release is judged by object identity, not by equal contents.
  EXPECT_EQ(pool.countInactive(), 2);
  EXPECT_FALSE(log.Contains(kDoubleRelease));
}

TEST(ObjectPoolTest, WithoutCallbacksObjectsStillCycle) {
  ObjectPool<Thing> pool(nullptr, nullptr);
  auto a = std::make_shared<Thing>("A");
  for (int i = 0; i < 3; ++i) {
    pool.Release(a);
    EXPECT_EQ(pool.Get(), a);
  }
}

// Reports its callbacks to a shared list. `events` must point to a live vector before a pool calls
// a `Node`, and `made` is reset so that ids start at 1.
struct Node : Halvorn::IPoolCallback {
  static inline std::vector<std::string>* events = nullptr;
  Node() : id(++made) {}
  void OnReuse() override { events->push_back("reuse " + std::to_string(id)); }
  void OnReturn() override { events->push_back("return " + std::to_string(id)); }
  static inline int made = 0;
  int id;
};

TEST(PoolTest, CreatesWhenEmptyReusesLastReturnedAndTellsTheItem) {
  std::vector<std::string> events;
  Node::events = &events;
  Node::made = 0;
  Pool<Node> pool;
  auto first = pool.Get();
  auto second = pool.Get();
  pool.Put(first);
  pool.Put(second);
  EXPECT_EQ(pool.Get(), second);
  EXPECT_EQ(pool.Get(), first);
  auto third = pool.Get();
  EXPECT_EQ(third->id, 3);
  // A newly created item is told about reuse as well: 1 and 2 report it before they were ever
  // returned, and 3 is created because both returned items are out again.
  EXPECT_EQ(events, (std::vector<std::string>{"reuse 1", "reuse 2", "return 1", "return 2", "reuse 2", "reuse 1",
                                              "reuse 3"}));
}

struct AudioPoolCase {
  int maxPool;
  int puts;
  int kept;  // objects the FIFO keeps; the rest are destroyed
};

class AudioPoolCapTest : public ::testing::TestWithParam<AudioPoolCase> {};

// The number kept is the smaller of `puts` and `maxPool + 1`. With cap 5 and 7 puts, 0 to 5 stay
// and 6 is destroyed; with cap 5 and 3 puts, all three stay.
TEST_P(AudioPoolCapTest, KeepsUpToOneMoreThanTheCapAndDestroysTheRest) {
  const auto& c = GetParam();
  int generated = 0;
  std::vector<int> destroyed;
  // Generated values start at 1000, so they can't be mistaken for the small numbers put in by the
  // loop.
  AudioPool<int> pool([&] { return 1000 + generated++; }, [&](int v) { destroyed.push_back(v); }, c.maxPool);
  for (int i = 0; i < c.puts; ++i) pool.PutObject(i);
  std::vector<int> expectDestroyed;
  for (int i = c.kept; i < c.puts; ++i) expectDestroyed.push_back(i);
  EXPECT_EQ(destroyed, expectDestroyed);
  for (int i = 0; i < c.kept; ++i) EXPECT_EQ(pool.GetObject(), i);  // oldest first
  // Draining the stored objects must not call the generator; only the next request, on the empty
  // pool, does.
  EXPECT_EQ(generated, 0);
  EXPECT_EQ(pool.GetObject(), 1000);
  EXPECT_EQ(generated, 1);
}

INSTANTIATE_TEST_SUITE_P(Caps, AudioPoolCapTest,
                         ::testing::Values(AudioPoolCase{0, 2, 1}, AudioPoolCase{5, 7, 6}, AudioPoolCase{5, 3, 3},
                                           AudioPoolCase{2, 10, 3}));

TEST(AudioPoolTest, EmptyPoolGeneratesEveryTimeAndNeverDestroys) {
  int generated = 0, destroyed = 0;
  AudioPool<int> pool([&] { return ++generated; }, [&](int) { ++destroyed; }, 3);
  EXPECT_EQ(pool.GetObject(), 1);
  EXPECT_EQ(pool.GetObject(), 2);
  EXPECT_EQ(pool.GetObject(), 3);
  EXPECT_EQ(destroyed, 0);
}

TEST(AudioPoolTest, MissingFunctionsAreNamed) {
  // Returns the text of the exception `make` throws. If nothing is thrown, "no error" contains
  // neither parameter name, so the search finds nothing and the expectation fails. Another
  // exception type is not caught and fails the test too.
  auto message = [](auto make) {
    try {
      make();
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  auto gen = [] { return 1; };
  auto destroy = [](int) {};
  EXPECT_NE(message([&] { AudioPool<int>(nullptr, destroy, 1); }).find("'objectGenerator'"), std::string::npos);
  EXPECT_NE(message([&] { AudioPool<int>(gen, nullptr, 1); }).find("'objectDestroy'"), std::string::npos);
  // With both functions missing, the generator is the one named.
  EXPECT_NE(message([&] { AudioPool<int>(nullptr, nullptr, 1); }).find("'objectGenerator'"), std::string::npos);
}

}  // namespace
