// Frame timing: Time from the clock, fixed steps, timed calls by name.
#include <gmock/gmock.h>

#include <stdexcept>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SteadyClock.h"
#include "platform/engine/Time.h"
#include "platform/engine/test/SceneFixture.h"

using namespace Engine;
using EngineTest::Calls;
using EngineTest::Recorder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Adds nothing to SceneTest, whose driver advances virtual time and whose Take() hands over the
// recorded calls and empties the list. The separate name just groups these tests.
class TimingTest : public EngineTest::SceneTest {};

// With timeScale 0.5 the 0.2 s step gives deltaTime 0.2 * 0.5 = 0.1, so time reaches 0.1 + 0.1 =
// 0.2 while unscaledTime reaches 0.3. At scale 0 time stands still, yet frameCount still goes up
// to 3.
TEST_F(TimingTest, TimeFollowsTheClockAndTheTimeScale) {
  driver.Step(0.1);
  EXPECT_EQ(Time::frameCount, 1);
  EXPECT_FLOAT_EQ(Time::deltaTime, 0.1f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 0.1f);
  Time::timeScale = 0.5f;
  driver.Step(0.2);
  EXPECT_FLOAT_EQ(Time::deltaTime, 0.1f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 0.2f);
  EXPECT_FLOAT_EQ(Time::time, 0.2f);
  EXPECT_FLOAT_EQ(Time::unscaledTime, 0.3f);
  EXPECT_DOUBLE_EQ(Time::realtimeSinceStartup, 0.3);
  Time::timeScale = 0.f;
  driver.Step(0.1);
  EXPECT_FLOAT_EQ(Time::deltaTime, 0.f);
  EXPECT_FLOAT_EQ(Time::time, 0.2f);
  EXPECT_EQ(Time::frameCount, 3);
}

// The order of the two operations shows in the result: clamping first and then doubling gives 2 *
// maximumDeltaTime, whereas scaling first would end at maximumDeltaTime itself. The unscaled delta
// is not clamped and stays at 1 s.
TEST_F(TimingTest, LongFrameIsClampedBeforeScaling) {
  Time::timeScale = 2.f;
  driver.Step(1.0);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 1.f);
  EXPECT_FLOAT_EQ(Time::deltaTime, 2.f * Time::maximumDeltaTime);
}

TEST_F(TimingTest, StepWithSecondsNeedsAVirtualClock) {
  SteadyClock steady;
  FrameDriver real(steady);
  EXPECT_THROW(real.Step(0.1), std::logic_error);
}

// A sleep may overshoot, so the test checks the lower bound and sets no upper one.
TEST_F(TimingTest, SteadyClockWaitsUntilTheGivenTime) {
  SteadyClock steady;
  double target = steady.Now() + 0.005;
  steady.WaitUntil(target);
  EXPECT_GE(steady.Now(), target);
}

// Fixed steps per frame for a run of frame lengths (fixed step 0.02 s).
struct FixedCase {
  const char* name;
  float timeScale;
  std::vector<double> frames;
  // Expected FixedUpdate calls, one entry per entry of frames. The vectors are compared whole, so
  // both must have the same length.
  std::vector<int> steps;
};

// At 60 frames per second the first 0.0167 s is short of a step; the second brings 0.0333 s, which
// runs one step and carries 0.0133 s over. In the capped row 0.2 s * 4 asks for 0.8 s, or 40
// steps, but 17 run, and the 0.004 s of the next frame adds none because the backlog is gone.
TEST_F(TimingTest, FixedStepsTable) {
  const FixedCase cases[] = {
      {"one step per 0.02 s frame", 1.f, {0.02, 0.02, 0.02}, {1, 1, 1}},
      {"accumulates short frames", 1.f, {0.01, 0.01, 0.01, 0.01}, {0, 1, 0, 1}},
      {"several steps in a long frame", 1.f, {0.1}, {5}},
      {"60 frames per second", 1.f, {1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60, 1.0 / 60}, {0, 1, 1, 1, 1, 1}},
      {"a long frame counts as maximumDeltaTime", 1.f, {2.0, 0.01}, {16, 1}},
      {"capped when far behind, the rest dropped", 4.f, {0.2, 0.001}, {17, 0}},
      {"time scale 0: none", 0.f, {0.1, 0.1}, {0, 0}},
      {"time scale 2 doubles them", 2.f, {0.02, 0.03}, {2, 3}},
  };
  for (const auto& c : cases) {
    // Each row gets a reset engine and its own driver, so time left over from one row cannot add a
    // step to the next. The time scale is set after the reset.
    FrameDriver::Reset();
    FrameDriver fresh;
    Time::timeScale = c.timeScale;
    Ref<GameObject> go = GameObject::Create("go");
    go->AddComponent<Recorder>("A", true);
    // Empties the list, so that the counts below start with the first step.
    Take();
    std::vector<int> steps;
    for (double dt : c.frames) {
      fresh.Step(dt);
      auto calls = Take();
      steps.push_back(static_cast<int>(std::count(calls.begin(), calls.end(), "A.FixedUpdate")));
    }
    EXPECT_EQ(steps, c.steps) << c.name;
  }
}

// Notes the value of Time::deltaTime that each of the two callbacks sees.
class DeltaProbe : public Component {
 public:
  std::vector<float> fixedDeltas, updateDeltas;

 protected:
  void FixedUpdate() override { fixedDeltas.push_back(Time::deltaTime); }
  void Update() override { updateDeltas.push_back(Time::deltaTime); }
};

// A 0.05 s frame holds two fixed steps of 0.02 s, with 0.01 s left over. Update must see the full
// 0.05 again, so the value changed for the fixed steps has to be put back before it runs.
TEST_F(TimingTest, DeltaTimeReadsTheFixedStepInsideFixedUpdate) {
  auto probe = GameObject::Create("go")->AddComponent<DeltaProbe>();
  driver.Step(0.05);
  EXPECT_THAT(probe->fixedDeltas, ElementsAre(0.02f, 0.02f));
  EXPECT_THAT(probe->updateDeltas, ElementsAre(0.05f));
}

class Timed : public Component {
 public:
  // Entries carry the frame number, so "ping@3" proves both which call ran and when.
  Timed() {
    RegisterInvokable("ping", [this] { Calls().push_back("ping@" + std::to_string(Time::frameCount)); });
    RegisterInvokable("pong", [this] { Calls().push_back("pong@" + std::to_string(Time::frameCount)); });
  }
};

class InvokeTest : public EngineTest::SceneTest {
 protected:
  void SetUp() override {
    // The base class sets up first, since the object below is created in the scene.
    SceneTest::SetUp();
    timed = GameObject::Create("timed")->AddComponent<Timed>();
  }
  Ref<Timed> timed;
};

// Frames end at 0.1, 0.2 and 0.3 s, so a delay of 0.25 s is first reached in frame 3. The zero
// delay runs in frame 1, the first frame after the request.
TEST_F(InvokeTest, RunsAfterItsScaledDelayNeverInTheSameFrame) {
  timed->Invoke("ping", 0.25f);
  timed->Invoke("pong", 0.f);
  EXPECT_TRUE(timed->IsInvoking("ping"));
  EXPECT_TRUE(timed->IsInvoking());
  driver.Run(4, 0.1);
  EXPECT_THAT(Take(), ElementsAre("pong@1", "ping@3"));
  EXPECT_FALSE(timed->IsInvoking());
}

// Timed calls come after Update, so a zero delay asked for in Update of frame 1 could still be
// served in that frame; it must wait for frame 2. The two neighbours of the entry then pin down
// its place within the frame.
TEST_F(InvokeTest, ZeroDelayAskedInUpdateRunsNextFrame) {
  auto r = timed->gameObject()->AddComponent<Recorder>("R");
  r->recordFrames = true;
  r->hook = [&](Recorder& self, const std::string& step) {
    if (step == "Update" && Time::frameCount == 1) timed->Invoke("ping", 0.f);
    (void)self;
  };
  driver.Run(2, 0.001);
  auto calls = Take();
  auto at = std::find(calls.begin(), calls.end(), "ping@2");
  ASSERT_NE(at, calls.end());
  EXPECT_EQ(*(at - 1), "R.Update") << "timed calls run after Update";
  EXPECT_EQ(*(at + 1), "R.LateUpdate") << "and before LateUpdate";
}

// Three frames at scale 0 add nothing towards the 0.1 s delay. The first frame at scale 1 supplies
// it, and frameCount has gone on meanwhile, hence ping@4.
TEST_F(InvokeTest, FrozenAtTimeScaleZero) {
  timed->Invoke("ping", 0.1f);
  Time::timeScale = 0.f;
  driver.Run(3, 0.1);
  EXPECT_THAT(Take(), IsEmpty());
  Time::timeScale = 1.f;
  driver.Step(0.1);
  EXPECT_THAT(Take(), ElementsAre("ping@4"));
}

TEST_F(InvokeTest, CancelByNameOrAll) {
  timed->Invoke("ping", 0.1f);
  timed->Invoke("pong", 0.1f);
  timed->CancelInvoke("ping");
  EXPECT_FALSE(timed->IsInvoking("ping"));
  EXPECT_TRUE(timed->IsInvoking("pong"));
  driver.Step(0.2);
  EXPECT_THAT(Take(), ElementsAre("pong@1"));
  timed->Invoke("ping", 0.1f);
  timed->Invoke("pong", 0.1f);
  timed->CancelInvoke();
  driver.Step(0.2);
  EXPECT_THAT(Take(), IsEmpty());
}

// The first call is due at 0.1 s and the next ones at 0.3 and 0.5. A rate of 0.01 s falls due many
// times in a 0.1 s frame but still runs once. In frame 7 pong, due since 0.6 s, precedes ping, due
// at 0.7 s, although ping was asked for earlier.
TEST_F(InvokeTest, RepeatingRunsAtMostOncePerFrameUntilCancelled) {
  timed->InvokeRepeating("ping", 0.1f, 0.2f);
  driver.Run(6, 0.1);  // time 0.1 .. 0.6
  EXPECT_THAT(Take(), ElementsAre("ping@1", "ping@3", "ping@5"));
  timed->InvokeRepeating("pong", 0.f, 0.01f);
  driver.Run(2, 0.1);
  EXPECT_THAT(Take(), ElementsAre("pong@7", "ping@7", "pong@8"));
  timed->CancelInvoke();
  driver.Run(3, 0.1);
  EXPECT_THAT(Take(), IsEmpty());
}

// Disabling the component does not hold back its timed calls, but destroying it drops the one
// still pending.
TEST_F(InvokeTest, RunsWhileDisabledAndEndsWithTheComponent) {
  timed->SetEnabled(false);
  timed->Invoke("ping", 0.1f);
  driver.Step(0.1);
  EXPECT_THAT(Take(), ElementsAre("ping@1"));
  timed->Invoke("ping", 0.1f);
  Object::DestroyImmediate(timed);
  driver.Step(0.1);
  EXPECT_THAT(Take(), IsEmpty());
}

// A refused request logs an error and leaves nothing pending. A rate of 0 and a negative rate are
// both refused, which makes two messages.
TEST_F(InvokeTest, UnknownNamesAndBadRatesAreRefused) {
  LogCapture log;
  timed->Invoke("missing", 0.f);
  timed->InvokeRepeating("ping", 0.f, 0.f);
  timed->InvokeRepeating("ping", 0.f, -1.f);
  EXPECT_FALSE(timed->IsInvoking());
  EXPECT_EQ(log.Count("Trying to Invoke method: Timed.missing couldn't be called.", LogType::Error), 1);
  EXPECT_EQ(log.Count("the repeat rate must be above 0", LogType::Error), 2);
}

class CancelsOther : public Component {
 public:
  // Must be set before "cancel" runs, because the call goes straight through it.
  Ref<Timed> other;
  CancelsOther() {
    RegisterInvokable("cancel", [this] { other->CancelInvoke(); });
  }
};

// Both calls fall due within the one 0.2 s step, and the canceller, due at 0.05 s, goes first. A
// driver working through a list of due calls fixed at the start of the frame would still run ping
// and fail here.
TEST_F(InvokeTest, ACallCancellingAnotherDueInTheSameFrameWins) {
  auto canceller = GameObject::Create("c")->AddComponent<CancelsOther>();
  canceller->other = timed;
  canceller->Invoke("cancel", 0.05f);
  timed->Invoke("ping", 0.1f);
  driver.Step(0.2);
  EXPECT_THAT(Take(), IsEmpty());
}

// The exception is caught per call: it is logged once, and ping, queued behind it, still runs in
// the same frame.
TEST_F(InvokeTest, ThrowingCallIsLogged) {
  LogCapture log;
  timed->RegisterInvokable("boom", [] { throw std::runtime_error("invoke failed"); });
  timed->Invoke("boom", 0.f);
  timed->Invoke("ping", 0.f);
  driver.Step(0.1);
  EXPECT_EQ(log.Count("invoke failed", LogType::Exception), 1);
  EXPECT_THAT(Take(), ElementsAre("ping@1"));
}

}  // namespace
