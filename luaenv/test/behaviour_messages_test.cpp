/*
 * Tests the message pools that run per-frame callbacks and the two dispatchers built on them. The
 * pool tests fill a local pool and call DoMessage themselves; the dispatcher tests register
 * through the static Add functions and let driver.Step run the phases. Recorded callbacks append a
 * tag to runs, so one comparison checks both which of them ran and in what order. The frame driver
 * is reset before and after each test.
 */
#include "luaenv/BehaviourMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace LuaBehaviour {
namespace {

// Has no behaviour of its own, so runs holds only what the registered callbacks append.
class Owner : public Engine::Component {};

class BehaviourMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::FrameDriver::Reset(); }
  void TearDown() override { Engine::FrameDriver::Reset(); }

  Owner* NewOwner(const std::string& name = "owner") { return Engine::GameObject::Create(name)->AddComponent<Owner>().Get(); }
  // A callback that appends `tag` to the run log.
  MessagePool::Action Record(std::string tag) {
    // The tag is copied into the callback, which may run long after this call; the fixture is held
    // by pointer and has to outlive the pool's use of it.
    return [this, tag] { runs.push_back(tag); };
  }

  Engine::FrameDriver driver;
  Engine::LogCapture log;
  std::vector<std::string> runs;
  std::vector<int32_t> scratch;
};

// An owner can go with its whole object (dead1) or alone (dead2), and a null owner counts as gone
// too. One pass drops all three without running them. Afterwards live has moved from index 1 to
// index 0, and index 1, now past the end, gives null.
TEST_F(BehaviourMessagesTest, DeadEntriesLeaveAfterOnePassAndLiveOnesKeepTheirOrder) {
  MessagePool pool;
  Owner* dead1 = NewOwner();
  Owner* live = NewOwner();
  Owner* dead2 = NewOwner();
  pool.Add(dead1, Record("dead1"));
  pool.Add(live, Record("live"));
  pool.Add(dead2, Record("dead2"));
  pool.Add(nullptr, Record("ownerless"));
  Engine::Object::DestroyImmediate(dead1->gameObject());
  Engine::Object::DestroyImmediate(dead2);
  pool.DoMessage(scratch);
  EXPECT_EQ(runs, std::vector<std::string>{"live"});
  ASSERT_EQ(pool.Count(), 1);
  EXPECT_EQ(pool.GetBehaviour(0), live);
  EXPECT_EQ(pool.GetBehaviour(1), nullptr);
  EXPECT_EQ(pool.GetAction(1), nullptr);
  EXPECT_TRUE(scratch.empty());
}

// The owner is alive when the pass reaches it, so its callback runs once. The entry is already
// gone when that same DoMessage returns, and the second pass finds nothing to run.
TEST_F(BehaviourMessagesTest, AnOwnerDestroyedByItsOwnCallbackLeavesAfterThatPass) {
  MessagePool pool;
  Owner* self = NewOwner();
  pool.Add(self, [&] {
    runs.push_back("once");
    Engine::Object::DestroyImmediate(self);
  });
  pool.DoMessage(scratch);
  EXPECT_EQ(pool.Count(), 0);
  pool.DoMessage(scratch);
  EXPECT_EQ(runs, std::vector<std::string>{"once"});
}

// The pool holds two entries when the pass starts and three when it ends. The expected order is a,
// b, late, so a pass must not fix its end beforehand or hold on to positions that growth could
// invalidate.
TEST_F(BehaviourMessagesTest, EntriesAddedDuringAPassRunInThatPass) {
  MessagePool pool;
  Owner* a = NewOwner();
  pool.Add(a, [&] {
    runs.push_back("a");
    if (pool.Count() < 40) pool.Add(NewOwner(), Record("late"));  // grows the deque while iterating
  });
  pool.Add(a, Record("b"));
  pool.DoMessage(scratch);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[2], "late");
  EXPECT_EQ(pool.Count(), 3);
}

TEST_F(BehaviourMessagesTest, DisabledOwnersAndInactiveObjectsAreSkippedButKept) {
  MessagePool pool;
  Owner* off = NewOwner("off");
  Owner* hidden = NewOwner("hidden");
  Owner* underHiddenParent = NewOwner("child");
  underHiddenParent->transform()->SetParent(hidden->transform());
  pool.Add(off, Record("off"));
  pool.Add(hidden, Record("hidden"));
  pool.Add(underHiddenParent, Record("child"));
  pool.Add(off, nullptr);  // no callback: never runs, stays
  off->SetEnabled(false);
  hidden->gameObject()->SetActive(false);
  pool.DoMessage(scratch);
  // Only the object's own switch counts, not its parents'.
  EXPECT_EQ(runs, std::vector<std::string>{"child"});
  EXPECT_EQ(pool.Count(), 4);
  off->SetEnabled(true);
  hidden->gameObject()->SetActive(true);
  // Cleared so that the second pass is compared alone: both switched-off entries come back at
  // their old places, and the entry without a callback adds nothing.
  runs.clear();
  pool.DoMessage(scratch);
  EXPECT_EQ(runs, (std::vector<std::string>{"off", "hidden", "child"}));
}

// The limit itself is still quiet: 1000 entries log nothing, while 1001 entries log one error in
// each of the two later passes. The calls add up to 1000 + 2 * 1001 = 3002, so no entry is cut
// off.
TEST_F(BehaviourMessagesTest, MoreThanAThousandEntriesWarnOnEveryPassAndAllStillRun) {
  MessagePool pool;
  Owner* o = NewOwner();
  int calls = 0;
  for (int i = 0; i < 1000; ++i) pool.Add(o, [&] { ++calls; });
  pool.DoMessage(scratch);
  EXPECT_EQ(log.Count("你的updata 加得太多！！！"), 0);
  pool.Add(o, [&] { ++calls; });
  pool.DoMessage(scratch);
  pool.DoMessage(scratch);
  EXPECT_EQ(log.Count("你的updata 加得太多！！！", Engine::LogType::Error), 2);
  EXPECT_EQ(calls, 1000 + 2 * 1001);
}

// The logged text is made of the name of the owner's object and the exception's message. The
// failing entry keeps its place in the pool, so the count stays 2.
TEST_F(BehaviourMessagesTest, ACallbackThatThrowsIsLoggedAndTheOthersRun) {
  MessagePool pool;
  pool.Add(NewOwner("bad"), [] { throw std::runtime_error("boom"); });
  pool.Add(NewOwner("good"), Record("good"));
  pool.DoMessage(scratch);
  EXPECT_EQ(runs, std::vector<std::string>{"good"});
  EXPECT_EQ(log.Count("A per-frame callback of 'bad' failed: boom", Engine::LogType::Error), 1);
  EXPECT_EQ(pool.Count(), 2);
}

// Registered as update, late, fixed, gui but run in the order of the engine's phases. The single
// "fixed" tag relies on a step of 0.02 s holding exactly one fixed step.
TEST_F(BehaviourMessagesTest, PhasesRunTheirPools) {
  Owner* o = NewOwner();
  BehaviourMessages::AddUpdate(o, Record("update"));
  BehaviourMessages::AddLateUpdate(o, Record("late"));
  BehaviourMessages::AddFixedUpdate(o, Record("fixed"));
  BehaviourMessages::AddOnGUI(o, Record("gui"));
  driver.Step(0.02);
  EXPECT_EQ(runs, (std::vector<std::string>{"fixed", "update", "late", "gui"}));
  EXPECT_EQ(Engine::GameObject::Find("BehaviourMessages"), BehaviourMessages::Instant().gameObject());
}

TEST_F(BehaviourMessagesTest, OncePerWholeSecondOfGameTime) {
  // Raised so that the long steps below, up to 5 s, are not cut short.
  Engine::Time::maximumDeltaTime = 10.f;
  Owner* o = NewOwner();
  int frames = 0, seconds = 0;
  BehaviourMessages::AddUpdate(o, [&] { ++frames; });
  BehaviourMessages::AddSecondUpdate(o, [&] { ++seconds; });
  struct Step {
    double dt;
    float timeScale;
    int seconds;  // passes so far
    int t;        // _t after the frame
  };
  // A pass is due when the whole seconds of game time differ from _t, however far they moved. From
  // 3.875 s to 6.25 s _t goes from 3 to 6, yet seconds only from 2 to 3. The last row adds 0.5 * 2
  // = 1 s. All steps are multiples of 1/8, so the sums are exact.
  const Step steps[] = {
      {0.5, 1.f, 0, 0}, {0.25, 1.f, 0, 0},  // 0.75 s
      {0.25, 1.f, 1, 1},                    // 1.0 s: the first
      {2.875, 1.f, 2, 3},                   // 3.875 s
      {2.375, 1.f, 3, 6},                   // 6.25 s: one pass for the jump
      {5.0, 0.f, 3, 6},                     // time stands still
      {0.5, 2.f, 4, 7},                     // 7.25 s at double speed
  };
  int frame = 0;
  for (const Step& s : steps) {
    Engine::Time::timeScale = s.timeScale;
    driver.Step(s.dt);
    ++frame;
    EXPECT_EQ(seconds, s.seconds) << "frame " << frame << " at " << Engine::Time::time;
    EXPECT_EQ(BehaviourMessages::Instant()._t, s.t) << "frame " << frame;
    EXPECT_EQ(frames, frame);  // the per-frame pool runs every frame, time scale 0 included
  }
}

// The steps add up to 0.2 + 3 * 1/3 = 1.2 s, so the second pass falls in the fourth frame, a frame
// in which the per-frame callback has also thrown. Four frames give four logged errors.
TEST_F(BehaviourMessagesTest, AFailingPerFrameCallbackDoesNotCostTheSecondPass) {
  Owner* o = NewOwner();
  BehaviourMessages::AddUpdate(o, [] { throw std::runtime_error("per-frame"); });
  BehaviourMessages::AddSecondUpdate(o, Record("second"));
  driver.Step(0.2);
  driver.Step(1.0 / 3);
  driver.Step(1.0 / 3);
  driver.Step(1.0 / 3);  // past 1 s
  EXPECT_EQ(runs, std::vector<std::string>{"second"});
  EXPECT_EQ(log.Count("failed: per-frame", Engine::LogType::Error), 4);
}

// The entries belong to the dispatcher object, so "old" goes with it. The next Add makes a new
// dispatcher whose second counter starts at 0 again.
TEST_F(BehaviourMessagesTest, ADestroyedDispatcherIsMadeAnewWithOnlyNewEntries) {
  Owner* o = NewOwner();
  BehaviourMessages::AddUpdate(o, Record("old"));
  BehaviourMessages& first = BehaviourMessages::Instant();
  Engine::Object::DestroyImmediate(first.gameObject());
  BehaviourMessages::AddUpdate(o, Record("new"));
  BehaviourMessages& second = BehaviourMessages::Instant();
  EXPECT_EQ(second.updateAction.Count(), 1);
  EXPECT_EQ(second._t, 0);
  driver.Step(0.1);
  EXPECT_EQ(runs, std::vector<std::string>{"new"});
}

TEST_F(BehaviourMessagesTest, ComponentMessagesSharesNothingWithBehaviourMessages) {
  Owner* o = NewOwner();
  ComponentMessages::AddUpdate(o, Record("component"));
  ComponentMessages::AddOnGUI(o, Record("component-gui"));
  BehaviourMessages::AddUpdate(o, Record("behaviour"));
  EXPECT_EQ(ComponentMessages::Instant().updateAction.Count(), 1);
  EXPECT_EQ(BehaviourMessages::Instant().updateAction.Count(), 1);
  EXPECT_NE(ComponentMessages::Instant().gameObject(), BehaviourMessages::Instant().gameObject());
  EXPECT_EQ(ComponentMessages::Instant().gameObject()->name, "ComponentMessages");
  driver.Step(0.1);
  // The order of the two dispatchers within a frame is left open, so the tags are compared sorted.
  std::sort(runs.begin(), runs.end());
  EXPECT_EQ(runs, (std::vector<std::string>{"behaviour", "component", "component-gui"}));
}

}  // namespace
}  // namespace LuaBehaviour
