// Waits yielded by nested routines: when the outer routine goes on, and what is freed, and when.
#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "platform/engine/test/SceneFixture.h"

using namespace Engine;
using EngineTest::Calls;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Routines are nested inside one another, the innermost waits, and the tests record in which frame
// each level goes on. Host does nothing but own the started routine. Control goes down from Outer,
// perhaps through Middle, to the routine that waits, and comes back up once that one has ended.
// Mark writes the steps into the shared list of Calls, while Probe and Guard show when the routine
// frames are destroyed. The driver moves time in steps of 0.1 s, and the test sets the probe's
// flag between two steps.
class Host : public Component {};

// "<what>@<frame>", so each step shows the frame it ran in.
void Mark(const std::string& what) { Calls().push_back(what + "@" + std::to_string(Time::frameCount)); }

// What the routines share with the test. The test holds the only other reference, so a count of 1
// means every routine frame and every wait has let go of it.
struct Probe {
  // Set by the test between frames and polled by the predicates.
  bool ready = false;
  int framesFreed = 0;
};

// One per routine frame: counts the frame's destruction.
struct Guard {
  std::shared_ptr<Probe> probe;
  // The count goes up before the member lets go of the probe, so the probe is still alive here.
  ~Guard() { ++probe->framesFreed; }
};

enum class Wait { Until, While, Seconds, Frames };

// Waits for frame 3 (frames of 0.1 s; the test sets `ready` before frame 3). The predicates read a
// local of this frame as well as the shared probe.
Routine Waiting(Wait kind, std::shared_ptr<Probe> p, bool goesOn) {
  // The guard holds a second reference beside the parameter p. When a routine runs to its end, the
  // guard goes with the locals and p with the frame itself, so the tests check the probe's use
  // count as well as framesFreed.
  Guard g{p};
  int checks = 0;
  // `checks` is captured by reference and lives in this routine's frame, so the predicate must not
  // run once the frame is freed. The first half of the condition is always true; it is there to
  // count the calls and to touch that memory.
  auto ready = [p, &checks] { return ++checks > 0 && p->ready; };
  auto notReady = [p, &checks] { return ++checks > 0 && !p->ready; };
  Mark("inner.begin");
  switch (kind) {
    case Wait::Until: co_yield WaitUntil(ready); break;
    case Wait::While: co_yield WaitWhile(notReady); break;
    // Three steps of 0.1 s, so this wait too is over in frame 3.
    case Wait::Seconds: co_yield WaitForSeconds(0.3f); break;
    case Wait::Frames: co_yield WaitForFrames(3); break;
  }
  // A predicate is asked once in each of frames 1, 2 and 3, which gives checks=3; the waits by
  // time and by frames leave it at 0.
  Mark("inner.resumed checks=" + std::to_string(checks));
  // Ending here lets the outer routine go on in the same frame; the path below takes one more
  // frame first.
  if (!goesOn) co_return;
  co_yield nullptr;
  Mark("inner.end");
}

Routine Middle(Routine inner, std::shared_ptr<Probe> p) {
  Guard g{p};
  co_yield std::move(inner);
  Mark("middle.after");
}

Routine Outer(Routine inner, std::shared_ptr<Probe> p) {
  Guard g{p};
  // The nested routine is moved into the yield, so its frame is no longer held by this parameter
  // while it runs.
  co_yield std::move(inner);
  Mark("outer.after");
  // One more plain yield shows that the outer routine is back to one step a frame after the nested
  // one.
  co_yield nullptr;
  Mark("outer.end");
}

class NestedWaitTest : public EngineTest::SceneTest {
 protected:
  void SetUp() override {
    // The scene has to be set up before an object can be created in it.
    SceneTest::SetUp();
    host = GameObject::Create("host")->AddComponent<Host>();
  }
  Ref<Host> host;
};

struct NestedCase {
  const char* name;
  // Called inside the loop, so that each case gets fresh routines tied to its own probe.
  std::function<Routine(std::shared_ptr<Probe>)> make;
  int frames;  // routine frames in the chain
  std::vector<std::string> steps;
};

Routine OneLevel(Wait kind, std::shared_ptr<Probe> p, bool goesOn = true) {
  return Outer(Waiting(kind, p, goesOn), p);
}

TEST_F(NestedWaitTest, OuterGoesOnOnceTheNestedWaitIsOver) {
  // The steps shared by the two waits that have no predicate.
  const std::vector<std::string> goesOn = {"inner.begin@0", "inner.resumed checks=0@3", "inner.end@4",
                                           "outer.after@4", "outer.end@5"};
  const NestedCase cases[] = {
      {"until",
       [](auto p) { return OneLevel(Wait::Until, p); },
       2,
       {"inner.begin@0", "inner.resumed checks=3@3", "inner.end@4", "outer.after@4", "outer.end@5"}},
      {"while",
       [](auto p) { return OneLevel(Wait::While, p); },
       2,
       {"inner.begin@0", "inner.resumed checks=3@3", "inner.end@4", "outer.after@4", "outer.end@5"}},
      {"seconds", [](auto p) { return OneLevel(Wait::Seconds, p); }, 2, goesOn},
      {"frames", [](auto p) { return OneLevel(Wait::Frames, p); }, 2, goesOn},
      {"until, ending right after its wait",
       [](auto p) { return OneLevel(Wait::Until, p, false); },
       2,
       {"inner.begin@0", "inner.resumed checks=3@3", "outer.after@3", "outer.end@4"}},
      {"until, two levels down",
       [](auto p) { return Outer(Middle(Waiting(Wait::Until, p, false), p), p); },
       3,
       {"inner.begin@0", "inner.resumed checks=3@3", "middle.after@3", "outer.after@3", "outer.end@4"}},
      {"frames, two levels down",
       [](auto p) { return Outer(Middle(Waiting(Wait::Frames, p, true), p), p); },
       3,
       {"inner.begin@0", "inner.resumed checks=0@3", "inner.end@4", "middle.after@4", "outer.after@4",
        "outer.end@5"}},
  };
  for (const auto& c : cases) {
    // Puts the frame number back to 0, which each case expects for "inner.begin@0". The scene
    // starts over as well, so the host has to be made again.
    FrameDriver::Reset();
    Calls().clear();
    host = GameObject::Create("host")->AddComponent<Host>();
    auto probe = std::make_shared<Probe>();
    // Starting runs the chain at once down to the innermost wait, before any frame is stepped.
    Coroutine co = host->StartCoroutine(c.make(probe));
    driver.Run(2, 0.1);
    // Frames 1 and 2 are done, so the flag is first seen in frame 3. The four steps that follow
    // reach frame 6, one past the latest expected mark, where an extra resume would show.
    probe->ready = true;
    driver.Run(4, 0.1);
    EXPECT_THAT(Calls(), ElementsAreArray(c.steps)) << c.name;
    EXPECT_FALSE(co.IsRunning()) << c.name;
    EXPECT_EQ(probe->framesFreed, c.frames) << c.name << ": each frame freed once";
    EXPECT_EQ(probe.use_count(), 1) << c.name << ": frames and waits let go of what they held";
  }
}

// Ways the routine is stopped while its nested routine waits.
struct StopCase {
  const char* name;
  std::function<void(Host&, const Coroutine&)> stop;
};

TEST_F(NestedWaitTest, StoppingWhileTheNestedWaitIsPendingFreesEverything) {
  const StopCase cases[] = {
      {"component destroyed", [](Host& h, const Coroutine&) { Object::DestroyImmediate(&h); }},
      {"object destroyed at the end of the frame", [](Host& h, const Coroutine&) { Object::Destroy(h.gameObject()); }},
      {"object deactivated", [](Host& h, const Coroutine&) { h.gameObject()->SetActive(false); }},
      {"StopCoroutine", [](Host& h, const Coroutine& c) { h.StopCoroutine(c); }},
  };
  for (const auto& c : cases) {
    for (Wait kind : {Wait::Until, Wait::While, Wait::Seconds}) {
      FrameDriver::Reset();
      Calls().clear();
      host = GameObject::Create("host")->AddComponent<Host>();
      auto probe = std::make_shared<Probe>();
      Coroutine co = host->StartCoroutine(Outer(Middle(Waiting(kind, probe, true), probe), probe));
      driver.Step(0.1);
      c.stop(*host, co);
      // Gives the delayed Destroy the end of a frame in which to act. The flag is set only
      // afterwards, because until then that routine is still alive and would rightly go on.
      driver.Step(0.1);
      probe->ready = true;
      // Takes the clock past the 0.3 s as well, so that each kind of wait would have ended had the
      // routine survived.
      driver.Run(4, 0.1);
      EXPECT_THAT(Calls(), ElementsAre("inner.begin@0")) << c.name << " resumed after the stop";
      EXPECT_FALSE(co.IsRunning()) << c.name;
      EXPECT_EQ(probe->framesFreed, 3) << c.name << ": each frame freed once";
      // `co` is still in scope here, so a handle that kept the routine alive would raise the
      // count.
      EXPECT_EQ(probe.use_count(), 1) << c.name << ": the handle kept keeps nothing of the routine";
    }
  }
}

// The check destroys its own object, then reads a local of the nested frame.
Routine StoppedByItsCheck(Host* h, std::shared_ptr<Probe> p) {
  Guard g{p};
  int checks = 0;
  auto check = [h, &checks] {
    if (++checks == 2) Object::DestroyImmediate(h->gameObject());
    // Still reads `checks` after the object is gone, so the nested frame has to outlive this call.
    // On the second check 2 > 2 is false, and the wait is not over when the routine is stopped.
    return checks > 2;
  };
  co_yield WaitUntil(check);
  Mark("never");
}

TEST_F(NestedWaitTest, ACheckThatStopsItsRoutineReturnsBeforeTheFramesAreFreed) {
  auto probe = std::make_shared<Probe>();
  Coroutine co = host->StartCoroutine(Outer(StoppedByItsCheck(host.Get(), probe), probe));
  driver.Step(0.1);
  // The first check only counts; the second, one step later, destroys the object and with it both
  // frames.
  EXPECT_EQ(probe->framesFreed, 0);
  driver.Step(0.1);
  EXPECT_FALSE(host);
  EXPECT_FALSE(co.IsRunning());
  EXPECT_EQ(probe->framesFreed, 2);
  EXPECT_EQ(probe.use_count(), 1);
  // Two more frames in which a routine wrongly kept in the schedule would leave a mark.
  driver.Run(2, 0.1);
  EXPECT_THAT(Calls(), IsEmpty());
}

// Made by a plain function: it holds the probe only through the predicate.
WaitUntil UntilReady(std::shared_ptr<Probe> p) {
  return WaitUntil([p = std::move(p)] { return p->ready; });
}

// Takes a weak pointer so that its own frame adds nothing to the count it reports.
Routine ReportsWhatItsWaitHolds(std::weak_ptr<Probe> probe) {
  // The locked pointer is moved on into the predicate, so during the wait the predicate holds the
  // only reference that comes from here.
  co_yield UntilReady(probe.lock());
  Mark("after wait, held by " + std::to_string(probe.use_count()));
  co_yield nullptr;
}

TEST_F(NestedWaitTest, AWaitLetsGoOfItsCapturesOnceItIsOver) {
  auto probe = std::make_shared<Probe>();
  Coroutine co = host->StartCoroutine(Outer(ReportsWhatItsWaitHolds(probe), probe));
  driver.Step(0.1);
  EXPECT_EQ(probe.use_count(), 4) << "the test, the outer frame's parameter and guard, the predicate";
  probe->ready = true;
  driver.Step(0.1);
  // One fewer than before: the predicate was already destroyed when the routine resumed in frame
  // 2, not merely when the routine ended.
  EXPECT_THAT(Calls(), ElementsAre("after wait, held by 3@2"));
}

}  // namespace
