// Scene objects: lookup, components by type and name, the registry, copies, scene loads.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/test/SceneFixture.h"

using namespace Engine;
using EngineTest::Calls;
using EngineTest::Recorder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

// Test component that carries one value through the registry's two hooks: CopyFrom for copies and
// SetFields for JSON. Only hp is copied; seenChild is not, so on a copy it can hold nothing but
// what that copy's own Awake saw.
class Health : public Component {
 public:
  int hp = 100;
  std::string seenChild;  // what Awake saw of its first child
  void CopyFrom(const Health& other) { hp = other.hp; }
  void SetFields(const nlohmann::json& fields) { hp = fields.at("hp").get<int>(); }

 protected:
  // Logs the object's name as it is at wake time, so the log also shows whether a clone was
  // renamed before it woke.
  void Awake() override {
    // Several tests put Health on an object without children; a null child leaves seenChild empty.
    Transform* c = transform()->GetChild(0);
    seenChild = c ? c->gameObject()->name : "";
    Calls().push_back(gameObject()->name + ".Health.Awake");
  }
};

// Adds nothing to Health, so it tests lookups by base type. It is registered under its own name
// and inherits CopyFrom and SetFields, which work on the Health part.
class Boss : public Health {};
// Must stay unregistered: the type name and copy tests depend on the registry not knowing it.
class Plain : public Component {};

class SceneObjectsTest : public EngineTest::SceneTest {
 protected:
  // The registry is reached through static calls and outlives a single test, so what is registered
  // here has to be taken out again in TearDown.
  void SetUp() override {
    SceneTest::SetUp();
    ComponentRegistry::Register<Health>("Health");
    ComponentRegistry::Register<Boss>("Boss");
    ComponentRegistry::Register<Recorder>("Recorder");
  }
  void TearDown() override {
    // The base class tears down first, while the types are still registered.
    SceneTest::TearDown();
    // One test has already unregistered Boss by the time this runs, so Unregister must accept a
    // name that is gone.
    for (const char* n : {"Health", "Boss", "Recorder"}) ComponentRegistry::Unregister(n);
  }
};

TEST_F(SceneObjectsTest, FindSeesActiveObjectsOnlyAndFollowsPaths) {
  Ref<GameObject> ui = GameObject::Create("UI");
  Ref<GameObject> panel = GameObject::Create("Panel");
  Ref<GameObject> button = GameObject::Create("Button");
  panel->transform()->SetParent(ui->transform());
  button->transform()->SetParent(panel->transform());
  // A bare name matches at any depth, and a path without a leading slash may start below the root,
  // as Panel/Button does here.
  EXPECT_EQ(GameObject::Find("Button"), button.Get());
  EXPECT_EQ(GameObject::Find("Panel/Button"), button.Get());
  EXPECT_EQ(GameObject::Find("UI/Panel/Button"), button.Get());
  EXPECT_EQ(GameObject::Find("/UI/Panel"), panel.Get());
  EXPECT_EQ(GameObject::Find("/Panel/Button"), nullptr) << "a leading / starts at the roots";
  EXPECT_EQ(GameObject::Find("/UI"), ui.Get());
  EXPECT_EQ(GameObject::Find("Nope"), nullptr);
  // Only Panel's own flag changes. Button disappears from the search because its parent is
  // inactive, while UI above it is still found.
  panel->SetActive(false);
  EXPECT_EQ(GameObject::Find("Button"), nullptr);
  EXPECT_EQ(GameObject::Find("Panel"), nullptr);
  EXPECT_EQ(GameObject::Find("UI"), ui.Get());
  // The tag is set while Button is inactive. Button's own flag was never cleared, so switching
  // Panel back on is enough to make it findable again.
  button->tag = "Player";
  panel->SetActive(true);
  EXPECT_EQ(GameObject::FindWithTag("Player"), button.Get());
  EXPECT_EQ(SceneManager::GetActiveScene().Find("Button"), button.Get());
}

TEST_F(SceneObjectsTest, ComponentsByTypeAndByName) {
  Ref<GameObject> go = GameObject::Create("go");
  Ref<Health> h = go->AddComponent<Health>();
  Ref<Boss> b = go->AddComponent<Boss>();
  // Adding by name goes through the registry and returns a plain Component reference, so the
  // concrete type has to be asked for with As.
  Ref<Component> byName = go->AddComponent("Recorder");
  ASSERT_TRUE(byName);
  EXPECT_NE(byName.As<Recorder>().Get(), nullptr);
  EXPECT_EQ(go->GetComponent<Health>(), h.Get()) << "the first one of the type or derived";
  // A Boss is also a Health, so both match, in the order they were added. Asking for Boss skips
  // the plain Health in front of it.
  EXPECT_THAT(go->GetComponents<Health>(), ElementsAre(h.Get(), b.Get()));
  EXPECT_EQ(go->GetComponent<Boss>(), b.Get());
  EXPECT_EQ(go->GetComponent<Plain>(), nullptr);
  EXPECT_EQ(go->GetComponent("Boss"), b.Get());
  EXPECT_EQ(go->GetComponent("Health"), h.Get());
  EXPECT_EQ(go->GetComponent("Unknown"), nullptr);
  EXPECT_EQ(go->GetComponent<Transform>(), go->transform());
  // Transform, Health, Boss and Recorder make 4. This check has to come before Plain is added
  // below.
  EXPECT_EQ(go->componentCount(), 4);
  // A lookup on a component searches the object it sits on, so it finds siblings.
  EXPECT_EQ(h->GetComponent<Boss>(), b.Get());
  EXPECT_EQ(b->TypeName(), "Boss");
  EXPECT_EQ(go->AddComponent<Plain>()->TypeName(), "Plain") << "unregistered: the class name";
}

TEST_F(SceneObjectsTest, UnknownTypeNameIsRefused) {
  LogCapture log;
  Ref<GameObject> go = GameObject::Create("go");
  EXPECT_FALSE(go->AddComponent("NoSuchType"));
  EXPECT_EQ(log.Count("no component type is registered as 'NoSuchType'", LogType::Error), 1);
  // The one component left is the Transform, so the refused call added nothing.
  EXPECT_EQ(go->componentCount(), 1);
}

TEST_F(SceneObjectsTest, RegistryFieldsAndNames) {
  // Create makes a component by name without any game object, so no Awake is involved here.
  auto c = ComponentRegistry::Create("Health");
  ASSERT_NE(c, nullptr);
  // The result tells whether the type has a field setter. Here the JSON reaches Health::SetFields
  // and hp goes from its default 100 to 7.
  EXPECT_TRUE(ComponentRegistry::SetFields(*c, nlohmann::json{{"hp", 7}}));
  EXPECT_EQ(static_cast<Health&>(*c).hp, 7);
  auto r = ComponentRegistry::Create("Recorder");
  EXPECT_FALSE(ComponentRegistry::SetFields(*r, nlohmann::json::object())) << "Recorder has no field setter";
  EXPECT_EQ(ComponentRegistry::Create("Nope"), nullptr);
  auto names = ComponentRegistry::Names();
  EXPECT_NE(std::find(names.begin(), names.end(), "Boss"), names.end());
  EXPECT_EQ(ComponentRegistry::Find(std::type_index(typeid(Boss)))->name, "Boss");
  // An entry can be found by name and by C++ type; unregistering by name must remove both ways in.
  ComponentRegistry::Unregister("Boss");
  EXPECT_EQ(ComponentRegistry::Find("Boss"), nullptr);
  EXPECT_EQ(ComponentRegistry::Find(std::type_index(typeid(Boss))), nullptr);
}

TEST_F(SceneObjectsTest, ComponentsInChildrenAndParents) {
  Ref<GameObject> root = GameObject::Create("root");
  Ref<GameObject> a = GameObject::Create("a");
  Ref<GameObject> b = GameObject::Create("b");
  a->transform()->SetParent(root->transform());
  b->transform()->SetParent(a->transform());
  // The deeper object gets its Health first, so the results below can only come from the order of
  // the tree root, a, b and not from the order of adding.
  Ref<Health> hb = b->AddComponent<Health>();
  Ref<Boss> ha = a->AddComponent<Boss>();
  EXPECT_EQ(root->GetComponentInChildren<Health>(), ha.Get()) << "depth first, nearest first";
  EXPECT_THAT(root->GetComponentsInChildren<Health>(), ElementsAre(ha.Get(), hb.Get()));
  EXPECT_EQ(b->GetComponentInParent<Boss>(), ha.Get());
  // The search goes upwards only: the Healths below root do not count.
  EXPECT_EQ(root->GetComponentInParent<Health>(), nullptr);
  // This makes b inactive too, so both Healths drop out of the default search. Passing true
  // includes inactive objects, and a is again the nearest.
  a->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Health>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Health>(true), ha.Get());
}

TEST_F(SceneObjectsTest, InstantiateCopiesTheTreeBeforeWakingIt) {
  LogCapture log;
  // The caller owns a detached object. It belongs to no scene and is not active in the hierarchy,
  // which is why adding Health to it does not run Awake.
  auto tmpl = GameObject::CreateDetached("Enemy");
  Transform* t = tmpl->transform();
  t->SetLocalPosition({1, 2, 3});
  EXPECT_FALSE(tmpl->activeInHierarchy());
  EXPECT_TRUE(tmpl->isDetached());
  Ref<Health> h = tmpl->AddComponent<Health>();
  EXPECT_THAT(Take(), IsEmpty()) << "nothing wakes in a template";
  // Differs from the default 100, so a copy that was merely constructed and not filled would show
  // up.
  h->hp = 42;
  tmpl->AddComponent<Plain>();
  tmpl->layer = 5;
  tmpl->tag = "Enemy";

  Ref<GameObject> copy = Object::Instantiate(*tmpl);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name, "Enemy(Clone)");
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_FALSE(copy->isDetached());
  EXPECT_EQ(copy->layer, 5);
  EXPECT_EQ(copy->tag, "Enemy");
  EXPECT_EQ(copy->transform()->position(), Vector3(1, 2, 3));
  Health* ch = copy->GetComponent<Health>();
  ASSERT_NE(ch, nullptr);
  EXPECT_NE(ch, h.Get());
  EXPECT_EQ(ch->hp, 42) << "copied through CopyFrom";
  EXPECT_EQ(copy->GetComponent<Plain>(), nullptr) << "unregistered types are left out";
  EXPECT_EQ(log.Count("component type Plain is not registered", LogType::Error), 1);
  // The single entry already has the new name, so renaming comes before waking, and the template
  // itself still has not woken.
  EXPECT_THAT(Take(), ElementsAre("Enemy(Clone).Health.Awake"));
  EXPECT_EQ(h->hp, 42);
}

TEST_F(SceneObjectsTest, InstantiateOfASceneTreeUnderAParent) {
  Ref<GameObject> original = GameObject::Create("City");
  Ref<GameObject> part = GameObject::Create("Wall");
  part->transform()->SetParent(original->transform());
  part->transform()->SetLocalPosition({0, 1, 0});
  original->transform()->SetLocalPosition({5, 0, 0});
  original->AddComponent<Health>();
  Take();
  Ref<GameObject> holder = GameObject::Create("holder");
  holder->transform()->SetLocalPosition({100, 0, 0});

  // Without the third argument the local position is kept under the new parent: holder at 100 plus
  // City at 5 puts the copy at x = 105, and Wall adds its own y of 1.
  Ref<GameObject> local = Object::Instantiate(*original, holder->transform());
  EXPECT_EQ(local->transform()->parent(), holder->transform());
  EXPECT_EQ(local->transform()->localPosition(), Vector3(5, 0, 0)) << "local placement kept";
  ASSERT_EQ(local->transform()->childCount(), 1);
  EXPECT_EQ(local->transform()->GetChild(0)->gameObject()->name, "Wall") << "only the root is renamed";
  EXPECT_EQ(local->transform()->Find("Wall")->position(), Vector3(105, 1, 0));
  EXPECT_EQ(local->GetComponent<Health>()->seenChild, "Wall") << "the whole tree exists before Awake";

  // With true the world position is kept instead, so under the holder at x = 100 the local x has
  // to become 5 - 100 = -95.
  Ref<GameObject> world = Object::Instantiate(*original, holder->transform(), true);
  EXPECT_EQ(world->transform()->position(), Vector3(5, 0, 0));
  // Both clones have this name and both are active; the one made first is returned.
  EXPECT_EQ(GameObject::Find("City(Clone)"), local.Get());
}

TEST_F(SceneObjectsTest, InstantiateOfAnInactiveOriginalWakesNothing) {
  Ref<GameObject> original = GameObject::Create("Off");
  original->AddComponent<Health>();
  // Switched off only after Health woke on the original. Take then drops that entry, so later
  // entries can only come from the copy.
  original->SetActive(false);
  Take();
  Ref<GameObject> copy = Object::Instantiate(*original);
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_THAT(Take(), IsEmpty());
  // The copy inherited the inactive flag, so its Awake was held back until this first activation.
  copy->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("Off(Clone).Health.Awake"));
}

TEST_F(SceneObjectsTest, DetachedTemplatesCannotBeDestroyedByTheScene) {
  LogCapture log;
  auto tmpl = GameObject::CreateDetached("T");
  // Refused with an error in the log, because the lifetime of a template is up to its owner.
  Object::DestroyImmediate(tmpl.get());
  EXPECT_FALSE(tmpl->IsDestroyed());
  EXPECT_EQ(log.Count("detached template", LogType::Error), 1);
  // A Ref does not keep its object alive; it turns false once the owner frees it.
  Ref<GameObject> ref = tmpl.get();
  tmpl.reset();
  EXPECT_FALSE(ref) << "its owner freeing it ends it";
}

TEST_F(SceneObjectsTest, LoadSceneKeepsOnlyDontDestroyOnLoadRoots) {
  LogCapture log;
  Ref<GameObject> keep = GameObject::Create("Main");
  Ref<GameObject> keptChild = GameObject::Create("child");
  keptChild->transform()->SetParent(keep->transform());
  Ref<GameObject> drop = GameObject::Create("Level");
  Ref<GameObject> dropChild = GameObject::Create("inner");
  dropChild->transform()->SetParent(drop->transform());
  Ref<Recorder> rec = drop->AddComponent<Recorder>("L");
  Ref<Recorder> keepRec = keep->AddComponent<Recorder>("M");
  Object::DontDestroyOnLoad(keepRec.Get());  // a component marks its object
  // The object has a parent, so the call only warns and marks nothing, and the object goes down
  // with Level.
  Object::DontDestroyOnLoad(dropChild.Get());
  EXPECT_EQ(log.Count("DontDestroyOnLoad only works for root objects", LogType::Warning), 1);
  EXPECT_TRUE(keep->isDontDestroyOnLoad());
  EXPECT_FALSE(dropChild->isDontDestroyOnLoad());
  // Drops the entries from adding the two Recorders, so the next list holds only what the load
  // causes.
  Take();

  SceneManager::LoadScene("Battle");
  // The load has taken effect when LoadScene returns, with no frame step needed. No entry from M
  // appears, since Main was neither disabled nor destroyed.
  EXPECT_THAT(Take(), ElementsAre("L.OnDisable", "L.OnDestroy"));
  EXPECT_TRUE(keep && keptChild && keepRec);
  EXPECT_FALSE(drop);
  EXPECT_FALSE(dropChild);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Battle");
  EXPECT_THAT(SceneManager::GetActiveScene().GetRootGameObjects(), ElementsAre(keep.Get()));
}

TEST_F(SceneObjectsTest, ResetDestroysEverythingWithTheirSteps) {
  Ref<GameObject> keep = GameObject::Create("Main");
  keep->AddComponent<Recorder>("M");
  Object::DontDestroyOnLoad(keep.Get());
  Take();
  // Reset ignores the DontDestroyOnLoad mark, unlike a scene load, but still runs OnDisable before
  // OnDestroy.
  FrameDriver::Reset();
  EXPECT_THAT(Take(), ElementsAre("M.OnDisable", "M.OnDestroy"));
  EXPECT_FALSE(keep);
  EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);
}

}  // namespace

namespace {

// Makes a new one of itself when destroyed, while `spawning`.
class Respawner : public Component {
 public:
  // Shared by all instances, so one switch ends the chain, including for objects that already
  // exist.
  static inline bool spawning = true;

 protected:
  void OnDestroy() override {
    // The new object appears while the scene is being cleared and carries a Respawner itself, so
    // clearing alone can never empty the scene.
    if (spawning) GameObject::Create("again")->AddComponent<Respawner>();
  }
};

TEST_F(SceneObjectsTest, ResetEndsAChainOfObjectsMadeWhileDestroying) {
  LogCapture log;
  GameObject::Create("first")->AddComponent<Respawner>();
  // Reset has to give up at some point instead of looping forever. Each destroyed object makes
  // exactly one new one, so one is left however many rounds it tries.
  FrameDriver::Reset();
  EXPECT_EQ(log.Count("keep making more; 1 left in the scene", LogType::Error), 1);
  EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 1);
  // The leftover object now dies without a successor, and the second Reset can reach zero.
  Respawner::spawning = false;
  FrameDriver::Reset();
  EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);
}

}  // namespace
