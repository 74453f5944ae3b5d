// The scene-object pools on a template packed by the real packer: when a pool comes into being,
// parking and handing out, growth, reuse order, refused double parking, replaced pools, objects
// destroyed while parked, the log texts of wrong names, missing templates, the template
// references a pool keeps, typed pools, the restart's tear-down and the Lua surface.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/ComponentRegistry.h"
#include "platform/lua/EngineLua.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"
#include "resources/ObjectPoolManager.h"
#include "resources/ResMgrAssets.h"
#include "resources/test/support/BundleFixture.h"

namespace Halvorn::BundleTest {
namespace {

using Engine::GameObject;
using Engine::GameObjectTemplate;
using Engine::LogType;
using Engine::Ref;
using Engine::Vector3;

// A template component that destroys its object when enabled while armed.
class Fragile : public Engine::Component {
 public:
  // Static because the component is created from the template, so a test has no instance to
  // configure beforehand. SetUp puts it back to false for each test.
  static inline bool armed = false;

 protected:
  // Runs during activation, so the object can already be gone when the pool's own activating call
  // returns.
  void OnEnable() override {
    if (armed) Engine::Object::DestroyImmediate(gameObject());
  }
};

class ObjectPoolManagerTest : public BundleFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first because the resource calls below work on what it prepares.
    BundleFixture::SetUp();
    Fragile::armed = false;
    // The registered name must match the "type" in the fragile prefab below.
    Engine::ComponentRegistry::Register<Fragile>("Fragile");
    PutResource("confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/prefabs", "Strategy": 2}])");
    // Position and scale differ from the parked values, so a pool that forgot to reset them would
    // fail IsParked. The inner name "Bullet" differs from the file name: the template is called
    // "bullet" and its instances "Bullet(Clone)".
    PutResource("prefabs/bullet.prefab", R"({"name": "Bullet", "transform": {"position": [1, 2, 3], "scale": [2, 2, 2]},
                                             "children": [{"name": "Trail"}]})");
    PutResource("prefabs/fragile.prefab", R"({"name": "Glass", "components": [{"type": "Fragile"}]})");
    // Packs what has been put so far, so a new prefab has to be added above this call.
    Pack();
    owner_ = GameObject::Create("Main");
    // Off the origin so that local and world positions differ: an object parked at local x 10000
    // would read as 10005 in the world.
    owner_->transform()->SetPosition(Vector3(5.f, 0.f, 0.f));
    manager_ = owner_->AddComponent<ObjectPoolManager>();
  }

  ObjectPoolManager& manager() { return *manager_; }
  // Starts the routine on the manager and runs the frame in which the pool is stored.
  std::shared_ptr<GameObjectPool> MakePool(const std::string& name, int size, const std::string& prefab) {
    // Starting the routine runs it to its first pause, with the template loaded. The frame after
    // that builds and stores the pool, leaving the routine one pause from its end. The result is
    // null when creation failed.
    manager().StartCoroutine(manager().CreatePool(name, size, prefab));
    Frames(1);
    return manager().GetPool(name);
  }
  // Searches by name under the owner, so it is null until a first pool has been made.
  Engine::Transform* Root() const { return owner_->transform()->Find("ObjectPool"); }
  // Compares world position and leaves active state out, because parking does not touch it.
  static bool IsParked(GameObject& go, Engine::Transform* root) {
    return go.transform()->parent() == root && go.transform()->position() == Vector3(10000.f, 10000.f, 10000.f) &&
           go.transform()->localScale() == Vector3::one && go.transform()->rotation() == Engine::Quaternion::identity;
  }

  // A Ref tests false once its object is destroyed, which is how the tests below detect
  // destruction.
  Ref<GameObject> owner_;
  Ref<ObjectPoolManager> manager_;
};

TEST_F(ObjectPoolManagerTest, APoolExistsFromTheRoutinesSecondStepWithItsInstancesParked) {
  // The first step runs inside StartCoroutine, before any frame passes, so the template can be
  // read from Current right away.
  auto routine = manager().StartCoroutine(manager().CreatePool("bullets", 3, "prefabs/bullet"));
  EXPECT_FALSE(manager().IsExistPool("bullets"));
  EXPECT_FALSE(Root()) << "the root comes with the first pool";
  auto prefab = routine.Current().As<GameObjectTemplate>();
  ASSERT_TRUE(prefab) << "the first pause yields the template";
  EXPECT_EQ(prefab->name, "bullet");
  Frames(1);
  ASSERT_TRUE(manager().IsExistPool("bullets"));
  EXPECT_EQ(routine.Current().As<GameObjectPool>(), manager().GetPool("bullets")) << "the second yields the pool";
  EXPECT_TRUE(routine.IsRunning()) << "one more pause before the routine ends";
  Frames(1);
  EXPECT_FALSE(routine.IsRunning());

  auto pool = manager().GetPool("bullets");
  EXPECT_EQ(pool->poolName(), "bullets");
  EXPECT_EQ(pool->poolSize(), 3);
  EXPECT_EQ(pool->availableCount(), 3);
  Engine::Transform* root = Root();
  ASSERT_TRUE(root);
  EXPECT_EQ(root, manager().PoolRootObject());
  EXPECT_EQ(root->localPosition(), Vector3::zero);
  EXPECT_EQ(root->localScale(), Vector3::one);
  // Fatal on failure, because the loop below fetches exactly three children.
  ASSERT_EQ(root->childCount(), 3);
  for (int i = 0; i < 3; ++i) {
    GameObject& go = *root->GetChild(i)->gameObject();
    EXPECT_EQ(go.name, "Bullet(Clone)");
    EXPECT_TRUE(IsParked(go, root));
    EXPECT_TRUE(go.activeSelf()) << "parking does not deactivate";
  }
}

TEST_F(ObjectPoolManagerTest, PoolsGrowOnDemandAndHandOutTheLastParkedFirst) {
  MakePool("bullets", 3, "prefabs/bullet");
  std::vector<Ref<GameObject>> out;
  // Three parked instances serve the first three calls, and the fourth finds none left.
  for (int i = 0; i < 4; ++i) out.push_back(manager().Get("bullets"));
  for (auto& go : out) ASSERT_TRUE(go);
  EXPECT_EQ(Root()->childCount(), 4) << "the fourth Get made a fourth instance, which stays under the root";
  for (size_t i = 0; i < out.size(); ++i)
    for (size_t j = i + 1; j < out.size(); ++j) EXPECT_NE(out[i], out[j]);

  // Released in order 0 to 3, so index 3 ends on top and comes out first, then 2. The grown
  // instance is parked like the rest, which is why four are available from a pool made with three.
  for (auto& go : out) manager().Release("bullets", go.Get());
  EXPECT_EQ(manager().GetPool("bullets")->availableCount(), 4);
  EXPECT_EQ(manager().Get("bullets"), out[3]);
  EXPECT_EQ(manager().Get("bullets"), out[2]);
  manager().Release("bullets", out[2].Get());
  EXPECT_EQ(manager().Get("bullets"), out[2]);
}

TEST_F(ObjectPoolManagerTest, AReleasedObjectKeepsItsActiveStateUntilGetActivatesIt) {
  MakePool("bullets", 1, "prefabs/bullet");
  auto go = manager().Get("bullets");
  // The caller detaches, moves, scales and deactivates the object. Release undoes the first three
  // and leaves it inactive until the next Get.
  go->transform()->SetParent(nullptr);
  go->transform()->SetPosition(Vector3(1.f, 1.f, 1.f));
  go->transform()->SetLocalScale(Vector3(3.f, 3.f, 3.f));
  go->SetActive(false);
  manager().Release("bullets", go.Get());
  EXPECT_TRUE(IsParked(*go, Root()));
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(manager().Get("bullets"), go);
  EXPECT_TRUE(go->activeSelf());
  EXPECT_EQ(go->transform()->parent(), Root()) << "the caller places what it takes";
}

TEST_F(ObjectPoolManagerTest, ReleasingAnObjectThatIsAlreadyParkedIsIgnoredWithAWarning) {
  // A size of zero makes a pool with nothing parked, so both objects below come from growth.
  MakePool("bullets", 0, "prefabs/bullet");
  auto a = manager().Get("bullets");
  auto b = manager().Get("bullets");
  manager().Release("bullets", a.Get());
  manager().Release("bullets", b.Get());
  // The stack holds a, then b on top, so looking at the top alone would miss the duplicate. Pushed
  // again it would read a, b, a and hand a out to two callers.
  manager().Release("bullets", a.Get());  // parked, though not on top
  EXPECT_EQ(log.Count("Object Bullet(Clone) is already parked in pool bullets", LogType::Warning), 1);
  EXPECT_EQ(manager().GetPool("bullets")->availableCount(), 2);
  // The three initialisers run left to right, so this empties the stack of b and a and makes the
  // third call grow the pool.
  auto first = manager().Get("bullets"), second = manager().Get("bullets"), third = manager().Get("bullets");
  EXPECT_EQ(first, b);
  EXPECT_EQ(second, a);
  EXPECT_NE(third, a) << "one object is never handed out twice";
  EXPECT_NE(third, b);
}

TEST_F(ObjectPoolManagerTest, ReplacingAPoolDestroysWhatTheOldOneParkedAndNothingElse) {
  auto old = MakePool("bullets", 2, "prefabs/bullet");
  auto taken = manager().Get("bullets");
  // Taking the remaining object and putting it straight back is a way to get a Ref to something
  // parked. The other of the two instances is out in taken.
  Ref<GameObject> parked = old->NextAvailableObject();
  old->AddObjectToPool(parked.Get());

  // The same name replaces the pool. The test's own pointer keeps the old one alive, so its count
  // can still be read afterwards.
  auto fresh = MakePool("bullets", 1, "prefabs/bullet");
  ASSERT_NE(fresh, old);
  EXPECT_EQ(manager().GetPool("bullets"), fresh);
  EXPECT_FALSE(parked);
  EXPECT_EQ(old->availableCount(), 0);
  EXPECT_TRUE(taken) << "what the old pool handed out is the caller's";
  EXPECT_EQ(Root()->childCount(), 2);  // the handed-out one and the new pool's instance
  EXPECT_EQ(fresh->availableCount(), 1);
}

TEST_F(ObjectPoolManagerTest, ObjectsDestroyedWhileParkedAreSkippedAndAnEmptiedPoolGrows) {
  auto pool = MakePool("bullets", 3, "prefabs/bullet");
  std::vector<Ref<GameObject>> parked;
  // All three references are collected before anything is destroyed, because destroying a child
  // shifts the child indexes.
  for (int i = 0; i < 3; ++i) parked.emplace_back(Root()->GetChild(i)->gameObject());
  Engine::Object::DestroyImmediate(parked[2]);  // the top of the stack
  // The dead entry on top is dropped and the next live one is returned.
  EXPECT_EQ(manager().Get("bullets"), parked[1]);
  // What is left in the stack is now a single dead entry, so the following Get has to create an
  // instance.
  Engine::Object::DestroyImmediate(parked[0]);
  auto grown = manager().Get("bullets");
  ASSERT_TRUE(grown);
  EXPECT_NE(grown, parked[1]);
  EXPECT_EQ(pool->availableCount(), 0);
  // The object handed out earlier, still under the root, and the grown one.
  EXPECT_EQ(Root()->childCount(), 2);
}

TEST_F(ObjectPoolManagerTest, AnObjectThatActivationDestroysIsReportedAsNoneAvailable) {
  MakePool("glass", 1, "prefabs/fragile");
  auto go = manager().Get("glass");
  // Deactivated before release so that the next Get has to activate it again, which triggers
  // OnEnable.
  go->SetActive(false);
  manager().Release("glass", go.Get());
  // Armed after the first Get; doing so earlier could destroy the object before the test has it.
  Fragile::armed = true;
  // The object destroys itself during activation, so Get must check it again afterwards. It
  // returns null with a warning instead of a dead reference.
  EXPECT_FALSE(manager().Get("glass"));
  EXPECT_EQ(log.Count("No object available in pool. Consider setting fixedSize to false.: glass", LogType::Warning), 1);
}

TEST_F(ObjectPoolManagerTest, WrongNamesAreLoggedAndChangeNothing) {
  auto pool = MakePool("bullets", 1, "prefabs/bullet");
  auto stray = GameObject::Create("stray");
  // An unknown name is an error when taking but a warning when releasing.
  EXPECT_FALSE(manager().Get("arrows"));
  EXPECT_EQ(log.Count("Invalid pool name specified: arrows", LogType::Error), 1);
  manager().Release("arrows", stray.Get());
  EXPECT_EQ(log.Count("No pool available with name: arrows", LogType::Warning), 1);
  // The pool compares the name itself as well, so calling it directly with a wrong one moves
  // nothing.
  pool->ReturnObjectToPool("arrows", stray.Get());
  EXPECT_EQ(log.Count("Trying to add object to incorrect pool bullets ", LogType::Error), 1);
  EXPECT_EQ(stray->transform()->parent(), nullptr);
  EXPECT_EQ(pool->availableCount(), 1);
  manager().Release("bullets", nullptr);
  EXPECT_EQ(log.Count("Cannot park a destroyed object in pool bullets", LogType::Warning), 1);
  EXPECT_EQ(pool->availableCount(), 1);
  // The root hangs under the owner, so parking the owner would form a cycle. Since the move is
  // refused, the object must not enter the stack either, and the count stays at 1.
  manager().Release("bullets", owner_.Get());  // the root's own parent cannot hang under it
  EXPECT_EQ(log.Count("SetParent of 'Main' refused", LogType::Error), 1);
  EXPECT_EQ(pool->availableCount(), 1);
  EXPECT_EQ(owner_->transform()->parent(), nullptr);
}

TEST_F(ObjectPoolManagerTest, AMissingTemplateEndsTheRoutineOrFailsTheFirstGet) {
  // Two instances are needed at creation, so the missing template stops the routine before a pool
  // is stored.
  auto routine = manager().StartCoroutine(manager().CreatePool("ghosts", 2, "prefabs/ghost"));
  Frames(1);
  EXPECT_FALSE(routine.IsRunning());
  EXPECT_FALSE(manager().IsExistPool("ghosts"));
  EXPECT_TRUE(log.Contains("No template to instantiate for pool ghosts"));

  // With size 0 nothing is instantiated at creation, so the pool is stored and the same fault
  // surfaces as an exception from the first Get.
  auto empty = MakePool("ghosts", 0, "prefabs/ghost");
  ASSERT_TRUE(empty);
  EXPECT_THROW(manager().Get("ghosts"), std::runtime_error);
  EXPECT_EQ(empty->availableCount(), 0);
}

TEST_F(ObjectPoolManagerTest, APoolKeepsTheTwoTemplateReferencesItsRoutineTook) {
  MakePool("bullets", 1, "prefabs/bullet");
  auto handle = ResMgr::GetAssetInfoFromCache<GameObjectTemplate>("prefabs/bullet");
  ASSERT_TRUE(handle);
  // One created pool accounts for two references, on the handle as well as on the record, so
  // counts elsewhere must expect 2 and not 1.
  EXPECT_EQ(handle->refCount, 2);
  EXPECT_EQ(Record("prefabs/bullet")->refCount, 2u);
  EXPECT_EQ(manager().GetPool("bullets")->poolObjectPrefab(), handle->Asset);
}

TEST_F(ObjectPoolManagerTest, TheRoutineStartedElsewhereStopsWhenTheManagerIsGone) {
  // The routine runs on a different object, so destroying the manager does not end it by itself.
  // It has to notice on resuming.
  auto runner = GameObject::Create("runner")->AddComponent<BundleTest::QueuePump>();
  auto routine = runner->StartCoroutine(manager().CreatePool("bullets", 2, "prefabs/bullet"));
  // Falls between the first step, which has the template, and the second, which would create the
  // root and the pool.
  Engine::Object::DestroyImmediate(manager_);
  Frames(1);
  EXPECT_FALSE(routine.IsRunning());
  EXPECT_FALSE(Root()) << "no pool root was made for a gone manager";
}

TEST_F(ObjectPoolManagerTest, TearDownDestroysTheRootWithEveryObjectUnderItThenTheManager) {
  MakePool("bullets", 2, "prefabs/bullet");
  auto taken = manager().Get("bullets");  // still under the root
  // Kept as a Ref because a later search by name could show that the root is not found but not
  // that this object was destroyed.
  Ref<Engine::Transform> root = Root();
  Ref<GameObject> parked = root->GetChild(0)->gameObject();
  ASSERT_EQ(ObjectPoolManager::Instance, manager_);
  ObjectPoolManager::TearDown(*owner_);
  EXPECT_FALSE(root);
  EXPECT_FALSE(parked);
  // Handed out but never moved from the root, so it dies with it. Replacing a pool, by contrast,
  // spares such objects.
  EXPECT_FALSE(taken);
  EXPECT_FALSE(manager_);
  EXPECT_FALSE(ObjectPoolManager::Instance);
  EXPECT_TRUE(owner_);
  ObjectPoolManager::TearDown(*owner_);  // nothing left: nothing happens

  auto next = owner_->AddComponent<ObjectPoolManager>();
  EXPECT_EQ(ObjectPoolManager::Instance, next);
  EXPECT_FALSE(next->IsExistPool("bullets")) << "pools die with their manager";
}

namespace typed {
// Two types share the short name Shell, so a slot keyed by that name alone would mix them up.
struct Shell {
  int id = 0;
};
}  // namespace typed
namespace other {
struct Shell {
  std::string label;
};
}  // namespace other

TEST_F(ObjectPoolManagerTest, TypedPoolsAreOnePerTypeWithTheirCallbacks) {
  // Without a pool for the type, all three calls are harmless: two return null and the release
  // does nothing.
  EXPECT_FALSE(manager().GetPool<typed::Shell>());
  EXPECT_FALSE(manager().Get<typed::Shell>());
  manager().Release(std::make_shared<typed::Shell>());  // no pool: nothing

  std::vector<std::string> calls;
  auto pool = manager().CreatePool<typed::Shell>(
      [&](const std::shared_ptr<typed::Shell>& s) { calls.push_back("get " + std::to_string(s->id)); },
      [&](const std::shared_ptr<typed::Shell>& s) { calls.push_back("release " + std::to_string(s->id)); });
  EXPECT_EQ(manager().GetPool<typed::Shell>(), pool);
  EXPECT_FALSE(manager().GetPool<other::Shell>()) << "a type of the same short name has its own slot";
  // An existing but empty typed pool throws, where a missing one returned null. It was given no
  // way to make objects, so unlike the scene pools it cannot grow.
  EXPECT_THROW(manager().Get<typed::Shell>(), std::out_of_range);

  auto one = std::make_shared<typed::Shell>(typed::Shell{1});
  auto two = std::make_shared<typed::Shell>(typed::Shell{2});
  manager().Release(one);
  manager().Release(two);
  EXPECT_EQ(manager().Get<typed::Shell>(), two);
  EXPECT_EQ(manager().Get<typed::Shell>(), one);
  // Last released is first out, and each callback ran once per call with the object concerned.
  EXPECT_EQ(calls, (std::vector<std::string>{"release 1", "release 2", "get 2", "get 1"}));

  // Null callbacks are accepted: the release below still parks its object.
  auto otherPool = manager().CreatePool<other::Shell>(nullptr, nullptr);
  manager().Release(std::make_shared<other::Shell>(other::Shell{"x"}));
  EXPECT_EQ(otherPool->countInactive(), 1);
  EXPECT_EQ(pool->countInactive(), 0);

  auto replaced = manager().CreatePool<typed::Shell>(nullptr, nullptr);
  EXPECT_NE(replaced, pool);
  EXPECT_EQ(manager().GetPool<typed::Shell>(), replaced);
}

class ObjectPoolManagerLuaTest : public ObjectPoolManagerTest {
 protected:
  // Runs once for the suite and before the first fixture is built, so the bindings are registered
  // before any Lua state exists.
  static void SetUpTestSuite() {
    Lua::RegisterEngineLua();
    RegisterResMgrLua();
  }
  // As a member of the derived class it is destroyed before the base's references to the owner and
  // manager.
  Lua::State lua;
};

TEST_F(ObjectPoolManagerLuaTest, LuaMakesAManagerCreatesAPoolAndTakesAndReturnsObjects) {
  // mgr and creating are Lua globals on purpose, since the next script uses them after a frame has
  // passed. The first result also shows that a newly added manager takes over Instance from the
  // one made in SetUp.
  auto r = lua.DoString(R"(
    local host = Engine.GameObject.New("LuaHost")
    mgr = host:AddComponent("Halvorn.ObjectPoolManager")
    creating = mgr:CreatePool("bullets", 2, "prefabs/bullet")
    return mgr == Halvorn.ObjectPoolManager.Instance, mgr:IsExistPool("bullets"), creating.Current.name,
           creating.IsRunning)");
  ASSERT_EQ(r.size(), 4u);
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_FALSE(r[1].As<bool>());
  EXPECT_EQ(r[2].As<std::string>(), "bullet") << "the routine's first value is the template";
  EXPECT_TRUE(r[3].As<bool>());
  Frames(1);
  // The third Get grows the pool of two. Releasing a and b parks both, and taking one returns b,
  // which leaves one available.
  r = lua.DoString(R"(
    local pool = mgr:GetPool("bullets")
    assert(creating.Current == pool, "the routine's second value is the pool")
    local a = mgr:Get("bullets")
    local b = mgr:Get("bullets")
    local c = mgr:Get("bullets")
    mgr:Release("bullets", a)
    mgr:Release("bullets", b)
    local again = mgr:Get("bullets")
    return mgr:IsExistPool("bullets"), pool.poolName, pool.poolSize, pool.availableCount, again == b,
           a.transform.parent == mgr.PoolRootObject, mgr.PoolRootObject.gameObject.name, c.name,
           mgr:Get("arrows") == nil, mgr:GetPool("arrows") == nil)");
  ASSERT_EQ(r.size(), 10u);
  EXPECT_TRUE(r[0].As<bool>());
  EXPECT_EQ(r[1].As<std::string>(), "bullets");
  EXPECT_EQ(r[2].As<int>(), 2);
  EXPECT_EQ(r[3].As<int>(), 1);
  EXPECT_TRUE(r[4].As<bool>());
  EXPECT_TRUE(r[5].As<bool>());
  EXPECT_EQ(r[6].As<std::string>(), "ObjectPool");
  EXPECT_EQ(r[7].As<std::string>(), "Bullet(Clone)");
  EXPECT_TRUE(r[8].As<bool>());
  EXPECT_TRUE(r[9].As<bool>());
  // Both Get and GetPool were called with the unknown name, so a count of one shows that GetPool
  // stays silent.
  EXPECT_EQ(log.Count("Invalid pool name specified: arrows", LogType::Error), 1);
  // The pool name is checked before the object, so a nil object under an unknown name gives the
  // warning about the name.
  lua.DoString(R"(mgr:Release("arrows", nil))");
  EXPECT_EQ(log.Count("No pool available with name: arrows", LogType::Warning), 1);
}

TEST_F(ObjectPoolManagerLuaTest, AGetThatCannotInstantiateRaisesALuaError) {
  // Here Instance is the manager from SetUp. Size 0 lets the pool be created without its template,
  // so the failure waits for Get.
  lua.DoString(R"(Halvorn.ObjectPoolManager.Instance:CreatePool("ghosts", 0, "prefabs/ghost"))");
  Frames(1);
  // pcall catches the failure as an ordinary Lua error, and the C++ message must still be
  // contained in its text.
  auto r = lua.DoString(R"(
    local ok, err = pcall(function() return Halvorn.ObjectPoolManager.Instance:Get("ghosts") end)
    return ok, tostring(err))");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_FALSE(r[0].As<bool>());
  EXPECT_NE(r[1].As<std::string>().find("No template to instantiate for pool ghosts"), std::string::npos);
}

}  // namespace
}  // namespace Halvorn::BundleTest
