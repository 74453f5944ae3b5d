// Which per-frame steps the frame passes call on a component: those its type overrides, narrowed
// by the component itself.
#include <gmock/gmock.h>

#include "platform/engine/test/SceneFixture.h"

using namespace Engine;
using EngineTest::Recorder;
using ::testing::ElementsAre;

namespace {

// Checks which per-frame steps a component gets. FrameStepsOf::Get works out, at compile time, a
// bit set of the steps a type overrides; the small types here and the static_asserts below cover
// how an override can be declared. At run time a component can change its set, and the tests
// compare the calls its recorder notes while the driver steps frames. Take() hands over the calls
// noted since it was last used, so each check sees only its own frames.
struct Plain : Component {};
struct OnlyUpdate : Component {
 protected:
  void Update() override {}
};
struct PublicLate final : Component {
  void LateUpdate() override {}
};
// An inherited override counts like its own, so the set is Update from the base plus OnGUI.
struct InheritsUpdate : OnlyUpdate {
 protected:
  void OnGUI() override {}
};
// The override is private and the class final, so neither outside code nor a derived class can
// name it; the step must be found all the same.
class PrivateFixed final : public Component {
  void FixedUpdate() override {}
};
struct NotAStep : Component {
 protected:
  void Awake() override {}
  void OnDisable() override {}
};

static_assert(FrameStepsOf::Get<Plain>() == 0);
static_assert(FrameStepsOf::Get<NotAStep>() == 0);
static_assert(FrameStepsOf::Get<OnlyUpdate>() == Component::kUpdateStep);
static_assert(FrameStepsOf::Get<PublicLate>() == Component::kLateUpdateStep);
static_assert(FrameStepsOf::Get<InheritsUpdate>() == (Component::kUpdateStep | Component::kOnGUIStep));
static_assert(FrameStepsOf::Get<PrivateFixed>() == Component::kFixedUpdateStep);
static_assert(FrameStepsOf::Get<Recorder>() == Component::kAllFrameSteps);

// A recorder whose step set the test chooses.
struct Narrowed : Recorder {
  using Recorder::Recorder;
  void Steps(uint8_t steps) { SetFrameSteps(steps); }
};

class FrameStepsTest : public EngineTest::SceneTest {};

TEST_F(FrameStepsTest, StepsLeftOutAreNotCalledUntilTakenBack) {
  Ref<GameObject> go = GameObject::Create("go");
  Ref<Narrowed> a = go->AddComponent<Narrowed>("A", true);
  // Set before the first frame. Awake, OnEnable and Start still run, as the set covers only the
  // repeated steps.
  a->Steps(Component::kUpdateStep | Component::kOnGUIStep);
  driver.Step(0.02);
  EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.OnGUI"));

  a->Steps(Component::kAllFrameSteps);
  driver.Step(0.02);
  EXPECT_THAT(Take(), ElementsAre("A.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnGUI"));

  // Changed while disabled: enabling lists it with the new set.
  a->SetEnabled(false);
  a->Steps(Component::kLateUpdateStep);
  a->SetEnabled(true);
  driver.Step(0.02);
  EXPECT_THAT(Take(), ElementsAre("A.OnDisable", "A.OnEnable", "A.LateUpdate"));
}

TEST_F(FrameStepsTest, LeavingOutAStepTakesEffectInTheRunningPass) {
  Ref<GameObject> go = GameObject::Create("go");
  Ref<Narrowed> a = go->AddComponent<Narrowed>("A", true);
  Ref<Narrowed> b = go->AddComponent<Narrowed>("B", true);
  driver.Step(0.02);
  Take();
  // A comes before B in each pass, so B loses Update when the Update pass is already running but
  // has not reached it. B's FixedUpdate was earlier in the frame and stands.
  a->hook = [&](Recorder&, const std::string& step) {
    if (step == "Update") b->Steps(Component::kOnGUIStep);
  };
  driver.Step(0.02);
  EXPECT_THAT(Take(), ElementsAre("A.FixedUpdate", "B.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnGUI", "B.OnGUI"));
}

TEST_F(FrameStepsTest, NotificationsReachComponentsWithoutFrameSteps) {
  Ref<GameObject> go = GameObject::Create("go");
  Ref<Narrowed> a = go->AddComponent<Narrowed>("A", true);
  a->Steps(0);
  driver.Step(0.02);
  driver.SetFocus(false);
  driver.SetPause(true);
  EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable", "A.Start", "A.Focus(false)", "A.Pause(true)"));
}

}  // namespace
