// Stepped routines: when each wait resumes, nesting, failures, and who stops them.
#include <gmock/gmock.h>

#include <stdexcept>

#include "platform/engine/EngineLog.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Task.h"
#include "platform/engine/Time.h"
#include "platform/engine/test/SceneFixture.h"

using namespace Engine;
using EngineTest::Calls;
using EngineTest::Recorder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Has no behaviour of its own; it exists to start and own routines.
class Host : public Component {};

// Writes to the same log as Recorder, so marks from routines and component callbacks can be
// checked as one sequence.
void Mark(const std::string& what) { Calls().push_back(what); }

// Waits once, then stores the frame number in which it resumed. The pointer is kept across frames,
// so its target must outlive the routine; a value still at -1 means it has not resumed.
template <class W>
Routine ResumeOnce(W wait, int64_t* resumedAt) {
  co_yield std::move(wait);
  *resumedAt = Time::frameCount;
}

class RoutineTest : public EngineTest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    host = GameObject::Create("host")->AddComponent<Host>();
  }
  // Turns false when the component is destroyed. Tests that call Reset inside a loop must assign a
  // new host afterwards.
  Ref<Host> host;
};

// The frame in which a routine started before any frame resumes, with frames of 0.1 s.
struct WaitCase {
  const char* name;
  // Builds the routine on demand, because the variable it writes to exists only inside the loop
  // that runs the cases.
  std::function<Routine(int64_t*)> make;
  int64_t frame;
};

TEST_F(RoutineTest, WaitsResumeInTheirFrame) {
  // Time waits end in the first frame that reaches them: 0.25 s is not over at 0.2 in frame 2, so
  // it resumes at 0.3 in frame 3. The 0.2 s case must hit frame 2, so rounding between the float
  // wait and the double step must not push it to frame 3.
  const WaitCase cases[] = {
      {"next frame (nullptr)", [](int64_t* at) { return ResumeOnce(nullptr, at); }, 1},
      {"next frame (tag)", [](int64_t* at) { return ResumeOnce(NextFrame{}, at); }, 1},
      {"0 s: the next frame, never this one", [](int64_t* at) { return ResumeOnce(WaitForSeconds(0.f), at); }, 1},
      {"0.2 s: exactly at 0.2", [](int64_t* at) { return ResumeOnce(WaitForSeconds(0.2f), at); }, 2},
      {"0.25 s", [](int64_t* at) { return ResumeOnce(WaitForSeconds(0.25f), at); }, 3},
      {"0.25 s realtime", [](int64_t* at) { return ResumeOnce(WaitForSecondsRealtime(0.25f), at); }, 3},
      {"3 frames", [](int64_t* at) { return ResumeOnce(WaitForFrames(3), at); }, 3},
      {"0 frames: the next", [](int64_t* at) { return ResumeOnce(WaitForFrames(0), at); }, 1},
      {"end of frame", [](int64_t* at) { return ResumeOnce(WaitForEndOfFrame{}, at); }, 1},
      {"until frame 4", [](int64_t* at) { return ResumeOnce(WaitUntil([] { return Time::frameCount >= 4; }), at); }, 4},
      {"while before frame 2", [](int64_t* at) { return ResumeOnce(WaitWhile([] { return Time::frameCount < 2; }), at); }, 2},
  };
  for (const auto& c : cases) {
    // The expected frames are absolute frame numbers, so each case has to start again from frame
    // 0. Reset also destroys the host, hence the new one.
    FrameDriver::Reset();
    host = GameObject::Create("host")->AddComponent<Host>();
    int64_t at = -1;
    Coroutine co = host->StartCoroutine(c.make(&at));
    EXPECT_TRUE(co.IsRunning()) << c.name;
    // Stops as soon as the routine has resumed; the limit of 6 turns a wait that never ends into a
    // failed check, not a hang.
    for (int i = 0; i < 6 && at < 0; ++i) driver.Step(0.1);
    EXPECT_EQ(at, c.frame) << c.name;
    EXPECT_FALSE(co.IsRunning()) << c.name;
  }
}

Routine Steps() {
  Mark("r.begin");
  co_yield nullptr;
  Mark("r.after-next-frame");
  co_yield WaitForEndOfFrame{};
  Mark("r.end-of-frame");
}

TEST_F(RoutineTest, RunsAtOnceToItsFirstYieldThenInTheFrameOrder) {
  host->gameObject()->AddComponent<Recorder>("C", true);
  // One frame and a Take get the Recorder's start-up entries out of the way, so the next frame
  // shows only the regular callbacks.
  driver.Step(0.001);
  Take();
  host->StartCoroutine(Steps());
  EXPECT_THAT(Take(), ElementsAre("r.begin"));
  driver.Step(0.001);
  // Waiting for the next frame resumes between Update and LateUpdate. The end-of-frame wait begun
  // there is served in the same frame, after LateUpdate and before OnGUI.
  EXPECT_THAT(Take(), ElementsAre("C.Update", "r.after-next-frame", "C.LateUpdate", "r.end-of-frame", "C.OnGUI"));
}

TEST_F(RoutineTest, ScaledWaitsFreezeAtTimeScaleZeroRealtimeOnesDoNot) {
  int64_t scaled = -1, realtime = -1;
  host->StartCoroutine(ResumeOnce(WaitForSeconds(0.3f), &scaled));
  host->StartCoroutine(ResumeOnce(WaitForSecondsRealtime(0.3f), &realtime));
  Time::timeScale = 0.f;
  // Five frames without game time: the scaled wait makes no progress, while the realtime one
  // reaches 0.3 s in frame 3.
  driver.Run(5, 0.1);
  EXPECT_EQ(scaled, -1);
  EXPECT_EQ(realtime, 3);
  // Frame 6 brings game time to 0.2 s, still short of 0.3, and frame 7 brings it to 0.4.
  Time::timeScale = 2.f;
  driver.Run(2, 0.1);
  EXPECT_EQ(scaled, 7) << "0.2 s of game time per frame from frame 6 on";
}

Routine Child(bool fail) {
  Mark("child.begin");
  co_yield nullptr;
  // Thrown after a yield, so the failure happens in a later frame, when the parent is itself
  // suspended and has to be resumed with the exception.
  if (fail) throw std::runtime_error("child failed");
  Mark("child.end");
}

Routine Parent(bool childFails) {
  Mark("parent.begin");
  try {
    // Yielding a routine runs it as part of this one. An exception from the child comes out of
    // this expression, so an ordinary try block can catch it.
    co_yield Child(childFails);
    Mark("parent.after-child");
  } catch (const std::runtime_error& e) {
    Mark(std::string("parent.caught:") + e.what());
  }
  // C++ does not allow a yield inside a catch handler, so the wait stands after it and serves both
  // outcomes.
  co_yield nullptr;
  Mark("parent.end");
}

TEST_F(RoutineTest, NestedRoutineRunsInlineAndHandsBackAtOnce) {
  Coroutine co = host->StartCoroutine(Parent(false));
  EXPECT_THAT(Take(), ElementsAre("parent.begin", "child.begin"));
  driver.Step(0.01);
  // No frame is lost at the hand-over: the parent goes on in the same step in which the child
  // ends.
  EXPECT_THAT(Take(), ElementsAre("child.end", "parent.after-child"));
  EXPECT_TRUE(co.IsRunning());
  driver.Step(0.01);
  EXPECT_THAT(Take(), ElementsAre("parent.end"));
  EXPECT_FALSE(co.IsRunning());
}

TEST_F(RoutineTest, NestedRoutineExceptionIsRethrownAtTheYield) {
  LogCapture log;
  host->StartCoroutine(Parent(true));
  driver.Run(2, 0.01);
  EXPECT_THAT(Take(), ElementsAre("parent.begin", "child.begin", "parent.caught:child failed", "parent.end"));
  EXPECT_EQ(log.Count("child failed"), 0) << "handled by the parent";
}

Routine Failing() {
  co_yield nullptr;
  throw std::runtime_error("routine failed");
}

TEST_F(RoutineTest, EscapingExceptionIsLoggedAndEndsOnlyThatRoutine) {
  LogCapture log;
  int64_t at = -1;
  Coroutine bad = host->StartCoroutine(Failing());
  // A second routine on the same host, to show that the failure of the first does not stop its
  // neighbours.
  host->StartCoroutine(ResumeOnce(WaitForFrames(2), &at));
  driver.Run(2, 0.01);
  EXPECT_FALSE(bad.IsRunning());
  EXPECT_EQ(at, 2);
  EXPECT_EQ(log.Count("routine failed", LogType::Exception), 1);
}

TEST_F(RoutineTest, WaitingOnAStartedRoutine) {
  int64_t inner = -1, outer = -1;
  Coroutine started = host->StartCoroutine(ResumeOnce(WaitForFrames(2), &inner));
  // Yields the handle of a routine that already runs on its own, so this one only waits for its
  // end and does not drive it.
  host->StartCoroutine(ResumeOnce(started, &outer));
  driver.Run(4, 0.01);
  EXPECT_EQ(inner, 2);
  EXPECT_EQ(outer, 2) << "resumed in the routine step that saw it end";
}

// What a routine did; shared, since a routine may outlive the test body that started it.
struct Probe {
  bool freed = false;
  int steps = 0;
};

struct Guard {
  std::shared_ptr<Probe> probe;
  // Runs when the routine's frame is destroyed, whether the routine ended or was stopped halfway.
  // The shared pointer keeps the Probe alive for this write.
  ~Guard() { probe->freed = true; }
};

Routine Forever(std::shared_ptr<Probe> p) {
  Guard g{p};
  for (;;) {
    // Counts before yielding, so starting gives 1 and each further frame adds 1.
    ++p->steps;
    co_yield nullptr;
  }
}

// Ways a routine stops; each must free its frame (locals destroyed) and resume no more.
struct StopCase {
  const char* name;
  std::function<void(Host&, const Coroutine&)> stop;
};

TEST_F(RoutineTest, StoppingTable) {
  const StopCase cases[] = {
      {"StopCoroutine", [](Host& h, const Coroutine& c) { h.StopCoroutine(c); }},
      {"StopAllCoroutines", [](Host& h, const Coroutine&) { h.StopAllCoroutines(); }},
      {"object deactivated", [](Host& h, const Coroutine&) { h.gameObject()->SetActive(false); }},
      {"parent deactivated", [](Host& h, const Coroutine&) {
         Ref<GameObject> p = GameObject::Create("parent");
         // The host's own active flag stays set; it becomes inactive only through its new parent.
         h.transform()->SetParent(p->transform());
         p->SetActive(false);
       }},
      {"component destroyed", [](Host& h, const Coroutine&) { Object::DestroyImmediate(&h); }},
      {"object destroyed at the end of the frame", [](Host& h, const Coroutine&) { Object::Destroy(h.gameObject()); }},
  };
  for (const auto& c : cases) {
    FrameDriver::Reset();
    host = GameObject::Create("host")->AddComponent<Host>();
    auto probe = std::make_shared<Probe>();
    Coroutine co = host->StartCoroutine(Forever(probe));
    driver.Step(0.01);
    // One step from the start and one from the frame.
    ASSERT_EQ(probe->steps, 2) << c.name;
    c.stop(*host, co);
    driver.Run(3, 0.01);
    // Destroy takes effect at the end of the frame, so that case may still run a third step. A
    // routine that was not stopped would reach 5.
    EXPECT_LE(probe->steps, 3) << c.name;
    EXPECT_TRUE(probe->freed) << c.name;
    EXPECT_FALSE(co.IsRunning()) << c.name;
  }
}

TEST_F(RoutineTest, StopCoroutineOfAnotherComponentsRoutineDoesNothing) {
  Ref<Host> other = GameObject::Create("other")->AddComponent<Host>();
  auto probe = std::make_shared<Probe>();
  Coroutine co = host->StartCoroutine(Forever(probe));
  // A routine belongs to the component that started it, so holding its handle is not enough to
  // stop it through another one.
  other->StopCoroutine(co);
  driver.Step(0.01);
  EXPECT_TRUE(co.IsRunning());
  EXPECT_EQ(probe->steps, 2);
}

TEST_F(RoutineTest, DisablingTheComponentDoesNotStopItsRoutines) {
  auto probe = std::make_shared<Probe>();
  host->StartCoroutine(Forever(probe));
  host->SetEnabled(false);
  driver.Run(3, 0.01);
  // One step at the start plus three frames. Disabling differs here from deactivating the object,
  // which does stop routines.
  EXPECT_EQ(probe->steps, 4);
  EXPECT_FALSE(probe->freed);
}

TEST_F(RoutineTest, StopAllCoroutinesLeavesOtherComponentsRoutines) {
  Ref<Host> other = GameObject::Create("other")->AddComponent<Host>();
  auto a = std::make_shared<Probe>(), b = std::make_shared<Probe>();
  host->StartCoroutine(Forever(a));
  other->StartCoroutine(Forever(b));
  host->StopAllCoroutines();
  driver.Run(2, 0.01);
  EXPECT_TRUE(a->freed);
  EXPECT_FALSE(b->freed);
  // One step at the start plus two frames, undisturbed by the stop on the other component.
  EXPECT_EQ(b->steps, 3);
}

Routine StopsItself(Host* h, std::shared_ptr<Probe> p) {
  Guard g{p};
  ++p->steps;
  co_yield nullptr;
  ++p->steps;
  // The routine is running at this moment, and a coroutine may be destroyed only while suspended.
  // It therefore carries on to the next yield and ends there, leaving steps at 2.
  h->StopAllCoroutines();
  co_yield nullptr;
  ++p->steps;
}

Routine DestroysItsObject(Host* h, std::shared_ptr<Probe> p) {
  Guard g{p};
  co_yield nullptr;
  // The host is gone after this call, so h must not be used below it, although the routine itself
  // still runs to its next yield.
  Object::DestroyImmediate(h->gameObject());
  co_yield nullptr;
  Mark("never");
}

TEST_F(RoutineTest, StoppedOrDestroyedFromInsideItself) {
  auto a = std::make_shared<Probe>(), b = std::make_shared<Probe>();
  host->StartCoroutine(StopsItself(host.Get(), a));
  driver.Run(3, 0.01);
  EXPECT_EQ(a->steps, 2);
  EXPECT_TRUE(a->freed);

  // The first routine stopped only itself, so the same host can be used again.
  host->StartCoroutine(DestroysItsObject(host.Get(), b));
  driver.Run(3, 0.01);
  EXPECT_TRUE(b->freed);
  EXPECT_FALSE(host);
  EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectFails) {
  LogCapture log;
  host->gameObject()->SetActive(false);
  auto probe = std::make_shared<Probe>();
  Coroutine co = host->StartCoroutine(Forever(probe));
  EXPECT_FALSE(co);
  EXPECT_FALSE(co.IsRunning());
  // Calling Forever only creates the routine; its body does not run until it is started, and here
  // it never is.
  EXPECT_EQ(probe->steps, 0);
  EXPECT_EQ(probe.use_count(), 1) << "the unstarted routine and its arguments are gone";
  EXPECT_EQ(log.Count("Coroutine couldn't be started because the game object 'host' is inactive!", LogType::Error), 1);
}

}  // namespace

namespace {

Engine::Task<void> AfterOneFrame() {
  co_await Engine::DelayFrame(1);
  Mark("task");
}

Routine EachFrame() {
  // Two rounds are needed: the first mark falls in the warm-up frame and is dropped with the
  // start-up entries, the second in the frame under test.
  for (int i = 0; i < 2; ++i) {
    co_yield nullptr;
    Mark("routine");
  }
}

TEST_F(RoutineTest, TaskPointComesBetweenUpdateAndRoutines) {
  host->gameObject()->AddComponent<Recorder>("C", true);
  host->StartCoroutine(EachFrame());
  driver.Step(0.001);
  Take();
  // Created after the warm-up frame, so its one-frame delay ends in the same step as the routine's
  // second round.
  auto task = AfterOneFrame();
  driver.Step(0.001);
  EXPECT_THAT(Take(), ElementsAre("C.Update", "task", "routine", "C.LateUpdate", "C.OnGUI"));
  EXPECT_TRUE(task.IsCompleted());
}

}  // namespace
