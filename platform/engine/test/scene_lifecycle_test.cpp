// Lifecycle of components: the order of their steps, activation, execution order, and what
// happens when components come and go in the middle of a frame.
#include <gmock/gmock.h>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/test/SceneFixture.h"

using namespace Engine;
using EngineTest::Recorder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Recorder components write "<name>.<step>" into one shared list, and each test compares that list
// with the order it expects. Take() hands over the calls so far and empties the list, so a bare
// Take() discards what the setup caused. Start and the calls for activation and destruction are
// recorded in any case; the steps that repeat each frame are recorded only when the Recorder is
// given `true` or its recordFrames is set. A hook runs inside a step and lets a test change the
// scene in the middle of a pass. Frames pass only when the driver is stepped.
class LifecycleTest : public EngineTest::SceneTest {};

TEST_F(LifecycleTest, OneComponentFromAddToDestroy) {
  Ref<GameObject> go = GameObject::Create("go");
  Ref<Recorder> a = go->AddComponent<Recorder>("A", true);
  // Both calls happen inside AddComponent; Start waits for the next frame.
  EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable"));

  // A step of 0.02 s brings one FixedUpdate. Tests that step by 0.001 use it to have a frame
  // without one.
  driver.Step(0.02);
  EXPECT_THAT(Take(), ElementsAre("A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnGUI"));
  driver.Step(0.02);
  EXPECT_THAT(Take(), ElementsAre("A.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnGUI"));

  Object::Destroy(go);
  EXPECT_TRUE(go && a) << "Destroy takes effect at the end of the frame";
  driver.Step(0.02);
  // The object still gets every step of the frame it was marked in, and only then OnDisable and
  // OnDestroy.
  EXPECT_THAT(Take(), ElementsAre("A.FixedUpdate", "A.Update", "A.LateUpdate", "A.OnGUI", "A.OnDisable", "A.OnDestroy"));
  EXPECT_FALSE(go);
  EXPECT_FALSE(a);
  driver.Step(0.02);
  EXPECT_THAT(Take(), IsEmpty());
}

// Scenarios of activation and enabling, each with the calls it must produce.
struct ActivationCase {
  const char* name;
  // Works on an active, empty object.
  std::function<void(GameObject&)> act;
  std::vector<std::string> expected;
};

TEST_F(LifecycleTest, ActivationTable) {
  const ActivationCase cases[] = {
      {"added to an inactive object: nothing", [](GameObject& go) {
         // Switched off before the component is added, because on an active object AddComponent
         // would call Awake at once.
         go.SetActive(false);
         go.AddComponent<Recorder>("A");
       }, {}},
      {"inactive object activated: Awake then OnEnable", [](GameObject& go) {
         go.SetActive(false);
         go.AddComponent<Recorder>("A");
         go.SetActive(true);
       }, {"A.Awake", "A.OnEnable"}},
      {"disabled before its object woke: Awake only", [](GameObject& go) {
         go.SetActive(false);
         go.AddComponent<Recorder>("A")->SetEnabled(false);
         go.SetActive(true);
       }, {"A.Awake"}},
      {"disable and enable again", [](GameObject& go) {
         auto a = go.AddComponent<Recorder>("A");
         a->SetEnabled(false);
         // Disabling twice gives one OnDisable: only a real change is reported.
         a->SetEnabled(false);
         a->SetEnabled(true);
       }, {"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnEnable"}},
      {"deactivate and reactivate: no second Awake", [](GameObject& go) {
         go.AddComponent<Recorder>("A");
         go.SetActive(false);
         go.SetActive(true);
       }, {"A.Awake", "A.OnEnable", "A.OnDisable", "A.OnEnable"}},
      {"disabled component on a deactivated object: no OnDisable", [](GameObject& go) {
         go.AddComponent<Recorder>("A")->SetEnabled(false);
         go.SetActive(false);
       }, {"A.Awake", "A.OnEnable", "A.OnDisable"}},
      {"destroyed before ever waking: no OnDestroy", [](GameObject& go) {
         go.SetActive(false);
         go.AddComponent<Recorder>("A");
         // OnDestroy is the partner of Awake, so a component that never woke gets neither.
         Object::DestroyImmediate(&go);
       }, {}},
      {"destroyed while disabled: OnDestroy without OnDisable", [](GameObject& go) {
         auto a = go.AddComponent<Recorder>("A");
         a->SetEnabled(false);
         // Drops Awake, OnEnable and OnDisable, which leaves only the destruction to compare.
         Take();
         Object::DestroyImmediate(a);
       }, {"A.OnDestroy"}},
  };
  for (const auto& c : cases) {
    FrameDriver::Reset();
    // Comes after the reset, so calls recorded while the former scene went away cannot be counted
    // for this case.
    Take();
    Ref<GameObject> go = GameObject::Create("go");
    c.act(*go);
    EXPECT_EQ(Take(), c.expected) << c.name;
  }
}

TEST_F(LifecycleTest, ActivationRunsDownTheHierarchyPerComponent) {
  Ref<GameObject> root = GameObject::Create("root");
  Ref<GameObject> child = GameObject::Create("child");
  Ref<GameObject> off = GameObject::Create("off");
  child->transform()->SetParent(root->transform());
  off->transform()->SetParent(root->transform());
  off->SetActive(false);
  // Everything is off before the components are added, so all four are still asleep when the root
  // is switched on.
  root->SetActive(false);
  root->AddComponent<Recorder>("A");
  root->AddComponent<Recorder>("B");
  child->AddComponent<Recorder>("C");
  off->AddComponent<Recorder>("D");
  EXPECT_THAT(Take(), IsEmpty());

  root->SetActive(true);
  // Each component gets Awake and OnEnable together before the next one has its turn: first those
  // of the object in the order they were added, then those of its children.
  EXPECT_THAT(Take(), ElementsAre("A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable"));
  EXPECT_TRUE(child->activeInHierarchy());
  EXPECT_FALSE(off->activeInHierarchy()) << "its own switch is off";
  EXPECT_FALSE(off->activeSelf());

  root->SetActive(false);
  // D is missing because it never woke, so there is nothing to disable.
  EXPECT_THAT(Take(), ElementsAre("A.OnDisable", "B.OnDisable", "C.OnDisable"));
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());

  off->SetActive(true);  // its parent is still off
  EXPECT_THAT(Take(), IsEmpty());
  root->SetActive(true);
  // A, B and C woke before and get only OnEnable. For D this is the first time that its own switch
  // and its parent's are both on, so its Awake comes now.
  EXPECT_THAT(Take(), ElementsAre("A.OnEnable", "B.OnEnable", "C.OnEnable", "D.Awake", "D.OnEnable"));
}

TEST_F(LifecycleTest, ReparentingChangesActivity) {
  Ref<GameObject> off = GameObject::Create("off");
  off->SetActive(false);
  Ref<GameObject> go = GameObject::Create("go");
  go->AddComponent<Recorder>("A");
  Take();
  // An object is active only if its own switch and those above it are on, so moving it below an
  // inactive parent disables its components without touching its own switch.
  go->transform()->SetParent(off->transform());
  EXPECT_FALSE(go->activeInHierarchy());
  EXPECT_THAT(Take(), ElementsAre("A.OnDisable"));
  // A null parent makes it a root again, and its own switch alone decides.
  go->transform()->SetParent(nullptr);
  EXPECT_TRUE(go->activeInHierarchy());
  EXPECT_THAT(Take(), ElementsAre("A.OnEnable"));
}

TEST_F(LifecycleTest, StartWaitsUntilTheComponentIsEnabled) {
  Ref<GameObject> go = GameObject::Create("go");
  Ref<Recorder> a = go->AddComponent<Recorder>("A", true);
  a->SetEnabled(false);
  Take();
  // A whole frame passes without Start: it is put off, not lost, and comes just before the first
  // Update after enabling.
  driver.Step(0.001);
  EXPECT_THAT(Take(), IsEmpty());
  a->SetEnabled(true);
  driver.Step(0.001);
  EXPECT_THAT(Take(), ElementsAre("A.OnEnable", "A.Start", "A.Update", "A.LateUpdate", "A.OnGUI"));
}

// The calls of one step, in order.
std::vector<std::string> OfStep(const std::vector<std::string>& calls, const std::string& step) {
  std::vector<std::string> out;
  for (auto& c : calls)
    if (c.size() > step.size() && c.compare(c.size() - step.size(), step.size(), step) == 0) out.push_back(c);
  return out;
}

TEST_F(LifecycleTest, ExecutionOrderThenCreationOrder) {
  Ref<GameObject> go = GameObject::Create("go");
  auto late = go->AddComponent<Recorder>("late", true);
  // The component created first gets the highest number, so creation order alone would give the
  // wrong result. Sorted, the numbers are -10, 0, 0, 5.
  late->SetExecutionOrder(5);
  auto first = go->AddComponent<Recorder>("first", true);
  first->SetExecutionOrder(-10);
  go->AddComponent<Recorder>("zero1", true);
  // On another object, to show that ties are settled by creation across objects, not within one.
  GameObject::Create("other")->AddComponent<Recorder>("zero2", true);
  driver.Step(0.02);
  auto calls = Take();
  EXPECT_THAT(OfStep(calls, ".Start"), ElementsAre("first.Start", "zero1.Start", "zero2.Start", "late.Start"));
  for (const char* step : {".FixedUpdate", ".Update", ".LateUpdate", ".OnGUI"}) {
    auto expected = std::vector<std::string>{"first", "zero1", "zero2", "late"};
    for (auto& e : expected) e += step;
    EXPECT_EQ(OfStep(calls, step), expected) << step;
  }
}

TEST_F(LifecycleTest, OrderChangedWhileRunningTakesEffectNextPass) {
  Ref<GameObject> go = GameObject::Create("go");
  go->AddComponent<Recorder>("A", true);
  auto b = go->AddComponent<Recorder>("B", true);
  driver.Step(0.001);
  EXPECT_THAT(OfStep(Take(), ".Update"), ElementsAre("A.Update", "B.Update"));
  // Changed while the component is enabled, so it has to be moved within a running order; -1 puts
  // it before A, which has 0.
  b->SetExecutionOrder(-1);
  EXPECT_EQ(b->executionOrder(), -1);
  driver.Step(0.001);
  EXPECT_THAT(OfStep(Take(), ".Update"), ElementsAre("B.Update", "A.Update"));
  b->SetEnabled(false);
  // Changed while the component is disabled: the new place has to hold when it is enabled again.
  b->SetExecutionOrder(3);
  b->SetEnabled(true);
  Take();
  driver.Step(0.001);
  EXPECT_THAT(OfStep(Take(), ".Update"), ElementsAre("A.Update", "B.Update"));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
  Ref<GameObject> go = GameObject::Create("go");
  Ref<GameObject> other = GameObject::Create("other");
  auto a = go->AddComponent<Recorder>("A");
  driver.Step(0.001);
  Take();
  bool added = false;
  a->recordFrames = true;
  a->hook = [&](Recorder&, const std::string& step) {
    // A's Update comes every frame, so the flag keeps the hook from adding another B in the second
    // step.
    if (step == "Update" && !added) {
      added = true;
      other->AddComponent<Recorder>("B", true);
    }
  };
  driver.Step(0.001);
  // B wakes in the middle of A's Update, as AddComponent calls Awake directly, but gets none of
  // this frame's later steps.
  EXPECT_THAT(Take(), ElementsAre("A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate", "A.OnGUI"))
      << "B skips the steps of the frame it was added in";
  driver.Step(0.001);
  // The pending Start runs ahead of the whole Update pass, so B.Start comes even before A.Update.
  EXPECT_THAT(Take(), ElementsAre("B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate", "A.OnGUI",
                                  "B.OnGUI"));
}

TEST_F(LifecycleTest, ComponentAddedDuringFixedUpdateGetsUpdateInTheSameFrame) {
  Ref<GameObject> go = GameObject::Create("go");
  auto a = go->AddComponent<Recorder>("A");
  driver.Step(0.001);
  Take();
  a->hook = [&](Recorder& self, const std::string& step) {
    if (step == "FixedUpdate") {
      self.hook = nullptr;
      self.gameObject()->AddComponent<Recorder>("B", true);
    }
  };
  a->recordFrames = true;
  // Long enough for a FixedUpdate, which is the step the hook waits for.
  driver.Step(0.02);
  // Pending starts are handled again between FixedUpdate and Update. B therefore starts and
  // updates in this very frame, though it missed the FixedUpdate it was added in.
  EXPECT_THAT(Take(), ElementsAre("A.FixedUpdate", "B.Awake", "B.OnEnable", "B.Start", "A.Update", "B.Update",
                                  "A.LateUpdate", "B.LateUpdate", "A.OnGUI", "B.OnGUI"));
}

TEST_F(LifecycleTest, DestroyedOrDisabledDuringAPassIsSkippedAtOnce) {
  Ref<GameObject> go = GameObject::Create("go");
  auto a = go->AddComponent<Recorder>("A", true);
  auto b = go->AddComponent<Recorder>("B", true);
  auto c = go->AddComponent<Recorder>("C", true);
  auto d = GameObject::Create("d")->AddComponent<Recorder>("D", true);
  driver.Step(0.001);
  Take();
  a->hook = [&](Recorder& self, const std::string& step) {
    if (step != "Update") return;
    self.hook = nullptr;
    Object::DestroyImmediate(b);    // gone now
    c->SetEnabled(false);           // skipped now
    Object::Destroy(d->gameObject());  // at the end of the frame
  };
  driver.Step(0.001);
  // B and C were next in the pass that was already running and still get no Update. D is only
  // marked, so it takes part until the frame is over.
  EXPECT_THAT(Take(), ElementsAre("A.Update", "B.OnDisable", "B.OnDestroy", "C.OnDisable", "D.Update", "A.LateUpdate",
                                  "D.LateUpdate", "A.OnGUI", "D.OnGUI", "D.OnDisable", "D.OnDestroy"));
  EXPECT_FALSE(b);
  EXPECT_TRUE(c);
  EXPECT_FALSE(d);
  EXPECT_EQ(go->componentCount(), 3) << "Transform, A and C";
}

TEST_F(LifecycleTest, ObjectDestroyingItselfInItsOwnUpdate) {
  Ref<GameObject> go = GameObject::Create("go");
  auto a = go->AddComponent<Recorder>("A", true);
  auto b = go->AddComponent<Recorder>("B", true);
  driver.Step(0.001);
  Take();
  a->hook = [](Recorder& self, const std::string& step) {
    if (step == "Update") Object::DestroyImmediate(self.gameObject());
  };
  driver.Step(0.001);
  // The two run in separate rounds: every component of the object is disabled before the first
  // OnDestroy. B, which came later in the pass, gets no Update.
  EXPECT_THAT(Take(), ElementsAre("A.Update", "A.OnDisable", "B.OnDisable", "A.OnDestroy", "B.OnDestroy"));
  EXPECT_FALSE(go);
  EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);
}

class SelfDestroyingInAwake : public Component {
 protected:
  // Runs while AddComponent is still at work, so the component is already gone when that call
  // returns.
  void Awake() override { Object::DestroyImmediate(this); }
};

TEST_F(LifecycleTest, ComponentDestroyingItselfInAwakeGivesAnEmptyRef) {
  Ref<GameObject> go = GameObject::Create("go");
  Ref<SelfDestroyingInAwake> c = go->AddComponent<SelfDestroyingInAwake>();
  EXPECT_FALSE(c);
  EXPECT_EQ(go->GetComponent<SelfDestroyingInAwake>(), nullptr);
  // A frame afterwards, in case the destroyed component was left waiting for its Start.
  driver.Step(0.01);
}

TEST_F(LifecycleTest, DestroyTakesChildrenAtTheEndOfTheFrame) {
  Ref<GameObject> root = GameObject::Create("root");
  Ref<GameObject> child = GameObject::Create("child");
  Ref<GameObject> grandchild = GameObject::Create("grandchild");
  child->transform()->SetParent(root->transform());
  grandchild->transform()->SetParent(child->transform());
  root->AddComponent<Recorder>("R");
  Ref<Recorder> c = child->AddComponent<Recorder>("C");
  grandchild->AddComponent<Recorder>("G");
  // Held to show that the transform goes with its object, not only the components that were added.
  Ref<Transform> childTransform = child->transform();
  Take();

  Object::Destroy(root);
  EXPECT_TRUE(root && child && grandchild && c);
  EXPECT_THAT(Take(), IsEmpty());
  driver.Step(0.01);
  // Being marked does not stop the first frame: all three still get Start. At its end the tree is
  // disabled from the root down, and only then destroyed in the same order.
  EXPECT_THAT(Take(), ElementsAre("R.Start", "C.Start", "G.Start", "R.OnDisable", "C.OnDisable", "G.OnDisable",
                                  "R.OnDestroy", "C.OnDestroy", "G.OnDestroy"));
  EXPECT_FALSE(root);
  EXPECT_FALSE(child);
  EXPECT_FALSE(grandchild);
  EXPECT_FALSE(c);
  EXPECT_FALSE(childTransform);
  EXPECT_EQ(GameObject::Find("child"), nullptr);
}

TEST_F(LifecycleTest, DestroyImmediateOfAChildLeavesTheParent) {
  Ref<GameObject> root = GameObject::Create("root");
  Ref<GameObject> child = GameObject::Create("child");
  child->transform()->SetParent(root->transform());
  Object::DestroyImmediate(child);
  EXPECT_FALSE(child);
  EXPECT_TRUE(root);
  // The parent's list of children must not keep an entry for the destroyed child.
  EXPECT_EQ(root->transform()->childCount(), 0);
}

TEST_F(LifecycleTest, DestroyWithADelayWaitsForScaledTime) {
  Ref<GameObject> go = GameObject::Create("go");
  // Four steps bring the scaled time to 0.4 s, the five at time scale 0 add nothing, and one more
  // step reaches 0.5 s.
  Object::Destroy(go, 0.5f);
  driver.Run(4, 0.1);
  EXPECT_TRUE(go);
  Time::timeScale = 0.f;
  driver.Run(5, 0.1);
  EXPECT_TRUE(go) << "scaled time stands still";
  Time::timeScale = 1.f;
  driver.Step(0.1);
  EXPECT_FALSE(go);
}

TEST_F(LifecycleTest, DestroyingOnlyAComponentKeepsTheObject) {
  Ref<GameObject> go = GameObject::Create("go");
  Ref<Recorder> a = go->AddComponent<Recorder>("A");
  Take();
  Object::Destroy(a);
  driver.Step(0.01);
  // The component had not started yet; it gets its Start in this frame before it is destroyed.
  EXPECT_THAT(Take(), ElementsAre("A.Start", "A.OnDisable", "A.OnDestroy"));
  EXPECT_FALSE(a);
  EXPECT_TRUE(go);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, TransformCannotBeDestroyedAlone) {
  LogCapture log;
  Ref<GameObject> go = GameObject::Create("go");
  Object::DestroyImmediate(go->transform());
  Object::Destroy(go->transform());
  // Lets a frame end, since the second call would otherwise have had no chance to take effect.
  driver.Step(0.01);
  EXPECT_TRUE(go->transform());
  // One error for each of the two ways of destroying.
  EXPECT_EQ(log.Count("Destroying the Transform", LogType::Error), 2);
}

TEST_F(LifecycleTest, AddingToAnObjectBeingDestroyedIsRefused) {
  LogCapture log;
  Ref<GameObject> go = GameObject::Create("go");
  Ref<Component> added;
  auto a = go->AddComponent<Recorder>("A");
  a->hook = [&](Recorder& self, const std::string& step) {
    // The object is already on its way out when this asks it for another component.
    if (step == "OnDestroy") added = self.gameObject()->AddComponent<Recorder>("late");
  };
  Object::DestroyImmediate(go);
  EXPECT_FALSE(added);
  // `added` was empty from the start, so it is this error that proves the hook ran and the request
  // was turned down.
  EXPECT_EQ(log.Count("is being destroyed", LogType::Error), 1);
}

class Throwing : public Component {
 protected:
  // Throws on every Update, so the exception has to be caught around the single call and not
  // around the whole pass.
  void Update() override { throw std::runtime_error("update failed"); }
};

TEST_F(LifecycleTest, AStepThatThrowsIsLoggedAndTheFrameGoesOn) {
  LogCapture log;
  Ref<GameObject> go = GameObject::Create("thrower");
  // Puts the throwing component before A in the pass; otherwise A.Update would have run anyway and
  // shown nothing.
  go->AddComponent<Throwing>()->SetExecutionOrder(-1);
  go->AddComponent<Recorder>("A", true);
  Take();
  driver.Step(0.001);
  EXPECT_THAT(Take(), ElementsAre("A.Start", "A.Update", "A.LateUpdate", "A.OnGUI"));
  auto entries = log.Entries();
  ASSERT_EQ(log.Count("update failed", LogType::Exception), 1);
  for (auto& e : entries)
    if (e.type == LogType::Exception) {
      // With no real stack at hand, the trace names the class, the step and the object.
      EXPECT_EQ(e.stackTrace, "in Throwing.Update of 'thrower'");
    }
}

TEST_F(LifecycleTest, FocusAndPauseReachEnabledActiveComponents) {
  Ref<GameObject> go = GameObject::Create("go");
  go->AddComponent<Recorder>("A");
  // A disabled component on an active object; the next object covers the other case, an enabled
  // component on an inactive one.
  go->AddComponent<Recorder>("off")->SetEnabled(false);
  Ref<GameObject> inactive = GameObject::Create("inactive");
  inactive->AddComponent<Recorder>("I");
  inactive->SetActive(false);
  Take();
  // No frame is stepped in this test: the calls reach the components, and the flags in Application
  // change, while the driver's call is running.
  driver.SetFocus(false);
  EXPECT_FALSE(Application::isFocused);
  driver.SetPause(true);
  EXPECT_TRUE(Application::isPaused);
  driver.SetFocus(true);
  driver.SetPause(false);
  // Only A hears of the changes, and each call carries the new state.
  EXPECT_THAT(Take(), ElementsAre("A.Focus(false)", "A.Pause(true)", "A.Focus(true)", "A.Pause(false)"));
  EXPECT_TRUE(Application::isFocused);
}

}  // namespace
