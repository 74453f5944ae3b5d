// KTool's scene-object trees, particle and collider operations, shaders, system queries and the
// generic record and text helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/KTool.h"
#include "core/test/util_test_dir.h"
#include "platform/engine/Application.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ParticleSystemRenderer.h"
#include "platform/engine/SphereCollider.h"
#include "platform/engine/SpriteRenderer.h"

namespace Halvorn {
namespace {

using Engine::GameObject;
using Engine::Transform;
using Engine::Vector3;

// Runs KTool on real engine objects: a test builds a small tree with Make, calls a helper and
// reads the outcome from transforms, colliders, particle settings or the captured log. The frame
// driver and the application flags are global, so the fixture resets the driver around each test
// and puts the flags back afterwards. Deferred destruction shows up only once the driver is
// stepped. The last tests cover byte, array, split and enum helpers, which need no scene.
class KToolObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::FrameDriver::Reset(); }
  void TearDown() override {
    Engine::FrameDriver::Reset();
    // Restoring the flags here and not at the end of a test body also covers a test that an ASSERT
    // ends early.
    Engine::Application::isEditor = false;
    Engine::Application::isPlaying = true;
    Engine::Application::internetReachability = Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
  }
  static GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
    GameObject* go = GameObject::Create(name).Get();
    if (parent) go->transform()->SetParent(parent->transform());
    return go;
  }
  Engine::FrameDriver driver;
  // gtest builds a new fixture object for each test, so each one has its own capture.
  Engine::LogCapture log;
};

TEST_F(KToolObjectsTest, ResettingAndCopyingPlacements) {
  GameObject* parent = Make("p");
  // The parent is moved and turned so that local and world values differ; with a parent at the
  // origin, a helper that reset the world placement would pass as well.
  parent->transform()->SetPosition({5, 0, 0});
  parent->transform()->SetRotation(Engine::Quaternion::Euler(0, 90, 0));
  GameObject* child = Make("c");
  child->transform()->SetPosition({1, 2, 3});
  child->transform()->SetLocalScale({2, 2, 2});
  child->transform()->SetRotation(Engine::Quaternion::Euler(10, 0, 0));
  // The first flag is about scale and the second about rotation. With false, true the scale (2, 2,
  // 2) survives while the turn of 10 degrees becomes identity.
  KTool::SetChild(*child, *parent, false, true);
  EXPECT_EQ(child->transform()->parent(), parent->transform());
  EXPECT_EQ(child->transform()->localPosition(), Vector3::zero);
  EXPECT_EQ(child->transform()->localRotation(), Engine::Quaternion::identity);
  EXPECT_EQ(child->transform()->localScale(), Vector3(2, 2, 2)) << "own scale kept";
  child->transform()->SetLocalEulerAngles({0, 0, 30});
  // The flags are now the other way round: the scale goes back to one and the 30 degrees stay.
  KTool::ResetTransform(*child->transform(), true, false);
  EXPECT_EQ(child->transform()->localEulerAngles(), Vector3(0, 0, 30)) << "own rotation kept";
  EXPECT_EQ(child->transform()->localScale(), Vector3::one);

  GameObject* other = Make("o");
  // A position away from zero makes the copied zero visible.
  other->transform()->SetLocalPosition({7, 8, 9});
  KTool::CopyTransformToTarget(*child->transform(), *other->transform());
  EXPECT_EQ(other->transform()->localPosition(), Vector3::zero);
  EXPECT_EQ(other->transform()->localEulerAngles(), Vector3(0, 0, 30));
  other->transform()->SetLocalScale({3, 3, 3});
  // This variant has no flags and clears both the tripled scale and the copied rotation.
  KTool::ResetLocalTransform(*other->transform());
  EXPECT_EQ(other->transform()->localScale(), Vector3::one);
  EXPECT_EQ(other->transform()->localRotation(), Engine::Quaternion::identity);
}

TEST_F(KToolObjectsTest, DestroyingChildrenDetachesThemFirst) {
  GameObject* root = Make("root");
  // A Ref turns false once its object is destroyed, which a raw pointer could not show.
  Engine::Ref<GameObject> a(Make("a", root)), b(Make("b", root));
  KTool::DestroyGameObjectChildren(*root);
  // Because the children are detached first, code later in the same frame already sees an empty
  // parent, although the objects still exist.
  EXPECT_EQ(root->transform()->childCount(), 0) << "detached at once";
  EXPECT_TRUE(a) << "destroyed at the end of the frame";
  // One step completes the frame, and the pending destruction is carried out with it.
  driver.Step(0.1);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);

  // These two flags together mean the editor outside play mode, where no frame end can be waited
  // for.
  Engine::Application::isEditor = true;
  Engine::Application::isPlaying = false;
  // The root itself survived the first call, so it can take a new child.
  Engine::Ref<GameObject> c(Make("c", root));
  KTool::DestroyGameObjectChildren(*root);
  EXPECT_FALSE(c) << "in the editor outside play: at once";
}

TEST_F(KToolObjectsTest, TreeSearchesAndPaths) {
  // A > [B > [C, X], X]: depth first, a child before its own children.
  GameObject* A = Make("A");
  GameObject* B = Make("B", A);
  GameObject* C = Make("C", B);
  // This X is deeper than the one directly under A but belongs to the earlier branch. Depth first
  // reaches it first, while a search level by level would return the other.
  GameObject* deepX = Make("X", B);
  Make("X", A);
  C->SetActive(false);
  EXPECT_EQ(KTool::DFSFindObject(*A->transform(), "X"), deepX->transform());
  EXPECT_EQ(KTool::DFSFindObject(*A->transform(), "C"), C->transform()) << "inactive ones too";
  // The starting transform is not compared, so its own name is not found.
  EXPECT_EQ(KTool::DFSFindObject(*A->transform(), "A"), nullptr) << "below the parent only";
  EXPECT_EQ(KTool::GetGameObject("B", *A->transform(), true), B);
  // The last argument decides whether a miss is logged. The silent lookup has to come first,
  // because the log keeps its entries and the check for absence would fail after the reported one.
  EXPECT_EQ(KTool::GetGameObject("Q", *A->transform(), false), nullptr);
  EXPECT_FALSE(log.Contains("Find GemeObject Error"));
  EXPECT_EQ(KTool::GetGameObject("Q", *A->transform(), true), nullptr);
  EXPECT_TRUE(log.Contains("Find GemeObject Error: Q"));
  // Names are listed from the object up to its root, the reverse of a usual path.
  EXPECT_EQ(KTool::GetRootPathName(*C->transform()), "/C/B/A");
  EXPECT_EQ(KTool::GetRootPathName(*A->transform()), "/A");
  // The layer reaches the whole subtree, the inactive C included, but not the parent A.
  KTool::SetLayer(*B, 9);
  EXPECT_EQ(C->layer, 9);
  EXPECT_EQ(deepX->layer, 9);
  EXPECT_EQ(A->layer, 0);
}

TEST_F(KToolObjectsTest, CollidersCentresFollowTheirWorldDepth) {
  GameObject* root = Make("root");
  root->transform()->SetPosition({0, 0, 4});
  auto* box = root->AddComponent<Engine::BoxCollider>().Get();
  GameObject* child = Make("child", root);
  child->transform()->SetLocalPosition({0, 0, 2});
  auto* sphere = child->AddComponent<Engine::SphereCollider>().Get();
  GameObject* off = Make("off", root);
  auto* hidden = off->AddComponent<Engine::BoxCollider>().Get();
  off->SetActive(false);
  // The centre becomes the object's world z minus the argument. The root lies at 4, giving 4 - 1 =
  // 3. The child lies at 4 + 2 = 6, giving 5; its local z alone would give 1.
  KTool::AdjustCollidersCenterZ(*root, 1);
  EXPECT_FLOAT_EQ(box->center.z, 3);
  EXPECT_FLOAT_EQ(sphere->center.z, 5);
  EXPECT_FLOAT_EQ(hidden->center.z, 0) << "only active descendants";
}

TEST_F(KToolObjectsTest, ParticleScalingAndRenderQueues) {
  GameObject* root = Make("fx");
  GameObject* a = Make("a", root);
  GameObject* b = Make("b", a);
  auto* pa = a->AddComponent<Engine::ParticleSystem>().Get();
  auto* pb = b->AddComponent<Engine::ParticleSystem>().Get();
  b->SetActive(false);
  pa->main.startSize = 2;
  pa->main.startSpeed = 3;
  pa->main.startRotation = 0.5f;
  // The start values of size, speed and rotation are multiplied, and so is the local scale of the
  // object that holds the system.
  KTool::ScaleParticleSystem(*root, 2);
  EXPECT_FLOAT_EQ(pa->main.startSize, 4);
  EXPECT_FLOAT_EQ(pa->main.startSpeed, 6);
  EXPECT_FLOAT_EQ(pa->main.startRotation, 1);
  EXPECT_EQ(a->transform()->localScale(), Vector3(2, 2, 2));
  // The size of this system was never set, so 2 is its default of 1, doubled.
  EXPECT_FLOAT_EQ(pb->main.startSize, 2) << "inactive systems too";
  // The root carries no particle system yet, so its own scale is left alone.
  EXPECT_EQ(root->transform()->localScale(), Vector3::one);
  GameObject* plain = Make("plain");
  KTool::ScaleParticleSystem(*plain, 3);
  // With no system in the tree, the object itself is scaled in x and y only, and z stays 1.
  EXPECT_EQ(plain->transform()->localScale(), Vector3(3, 3, 1)) << "no particle system";

  auto shared = std::make_shared<Engine::Material>("Particles/Standard Unlit");
  auto other = std::make_shared<Engine::Material>("Sprites/Default");
  a->AddComponent<Engine::ParticleSystemRenderer>()->sharedMaterial = shared;
  // A renderer without a material must be passed over and not dereferenced.
  b->AddComponent<Engine::ParticleSystemRenderer>();  // no material
  root->AddComponent<Engine::ParticleSystem>();
  root->AddComponent<Engine::ParticleSystemRenderer>()->sharedMaterial = shared;
  // The sprite has to sit inside the tree being walked; outside it, an unchanged queue would prove
  // nothing.
  plain->transform()->SetParent(root->transform());
  plain->AddComponent<Engine::SpriteRenderer>()->sharedMaterial = other;  // a renderer without particles
  KTool::SetParticleSystemRenderQueue(*root->transform(), 3500);
  // The queue is written to the shared material itself, so each renderer that uses it is affected.
  EXPECT_EQ(shared->renderQueue, 3500);
  // The sprite's object has no particle system, so its material keeps the -1 it started with.
  EXPECT_EQ(other->renderQueue, -1);
}

TEST_F(KToolObjectsTest, ShadersAreCachedMissesIncluded) {
  // The cache is static and may hold shaders from earlier tests, which would upset both the log
  // counts and the final size.
  KTool::CacheShaders.clear();
  auto s = KTool::FindShader("Standard");
  ASSERT_TRUE(s);
  EXPECT_EQ(KTool::FindShader("Standard"), s);
  EXPECT_EQ(KTool::FindShader("Custom/Water"), nullptr);
  EXPECT_EQ(log.Count("缺少Shader：Custom/Water  ， 检查Graphics Settings的预置shader"), 1);
  EXPECT_EQ(KTool::FindShader("Custom/Water"), nullptr);
  EXPECT_EQ(log.Count("缺少Shader"), 1) << "a known miss is not logged again";
  // One entry is the found shader and the other is the remembered miss.
  EXPECT_EQ(KTool::CacheShaders.size(), 2u);
}

TEST_F(KToolObjectsTest, SystemQueries) {
  EXPECT_TRUE(KTool::IsWifi());
  Engine::Application::internetReachability = Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
  EXPECT_FALSE(KTool::IsWifi());
  // FindType looks up by registered name. The registry outlives the test, hence the Unregister
  // below.
  Engine::ComponentRegistry::Register<Engine::BoxCollider>("BoxCollider");
  ASSERT_TRUE(KTool::FindType("BoxCollider"));
  EXPECT_EQ(KTool::FindType("BoxCollider")->name, "BoxCollider");
  EXPECT_EQ(KTool::FindType("NoSuchType"), nullptr);
  Engine::ComponentRegistry::Unregister("BoxCollider");

  const std::string dir = TestSupport::FreshDir();
  // Access is proved by really writing a file, which is why the folder has to be checked for
  // leftovers.
  EXPECT_TRUE(KTool::HasWriteAccessToFolder(dir));
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << "the probe file is gone again";
  EXPECT_FALSE(KTool::HasWriteAccessToFolder(dir + "/missing"));
  TestSupport::WriteRaw(dir + "/file", "x");
  // The path exists but is a plain file, so nothing can be created below it.
  EXPECT_FALSE(KTool::HasWriteAccessToFolder(dir + "/file"));

  // The IPv6 entry is skipped and the first IPv4 address wins over the second.
  EXPECT_EQ(KTool::GetIpAddressFromIpHostEntry({"::1", "10.0.0.1", "10.0.0.2"}), "10.0.0.1");
  EXPECT_EQ(KTool::GetIpAddressFromIpHostEntry({"::1", "fe80::1"}), std::nullopt);
  std::optional<std::string> answer;
  // The flag tells a callback that received no address apart from one that never ran.
  bool called = false;
  KTool::GetIpAddress("192.168.0.9", [&](std::optional<std::string> a) {
    called = true;
    answer = a;
  });
  EXPECT_TRUE(called) << "an address needs no lookup";
  EXPECT_EQ(answer, "192.168.0.9");
  KTool::GetIpAddress("::1", nullptr);  // no callback: nothing to do
}

TEST_F(KToolObjectsTest, RecordsAndTextsAsBytes) {
  const Vector3 v(1.5f, -2.f, 3.25f);
  const std::string image = KTool::StructToBytes(v);
  // The reads below count on this length, so a wrong size ends the test here.
  ASSERT_EQ(image.size(), sizeof(Vector3));
  // The offset is counted in bytes: 2 skips the "ab" in front of the image.
  EXPECT_EQ(KTool::BytesToStruct<Vector3>("ab" + image, 2), v);
  // Starting at 1 leaves 11 of the 12 bytes, one too few for the record.
  EXPECT_THROW(KTool::BytesToStruct<Vector3>(image, 1), std::out_of_range);
  EXPECT_THROW(KTool::BytesToStruct<Vector3>(image, -1), std::out_of_range);

  // The text is first turned into UTF-16 little-endian, and those bytes are then read as elements.
  // "AB" becomes 41 00 42 00, which is two 16-bit values.
  EXPECT_EQ(KTool::StrBytesToArray<uint16_t>("AB", 2), (std::vector<uint16_t>{0x41, 0x42}));
  // The same four bytes make one 32-bit value, with the B in the upper half.
  EXPECT_EQ(KTool::StrBytesToArray<int32_t>("AB", 1), (std::vector<int32_t>{0x00420041}));
  // The first character is U+4E2D, three bytes in UTF-8 but one UTF-16 unit. With B, C and D it
  // fills exactly eight bytes, and its unit lands lowest.
  EXPECT_EQ(KTool::StrBytesToArray<uint64_t>("\xE4\xB8\xAD" "BCD", 1), (std::vector<uint64_t>{0x0044004300424E2Dull}));
  EXPECT_EQ(KTool::StrBytesToArray<int16_t>("\xEF\xBF\xBF", 1), (std::vector<int16_t>{-1}));
  // The count is in elements: two of 32 bits need 8 bytes, and "AB" supplies 4.
  EXPECT_THROW(KTool::StrBytesToArray<uint32_t>("AB", 2), std::out_of_range);
  EXPECT_THROW(KTool::StrBytesToArray<float>("AB", 1), std::runtime_error);
  EXPECT_TRUE(log.Contains("Unsupport Type Single in StrBytesToArray(), You can custom this."));

  std::vector<int> a1{1, 2}, a2{1, 2}, a3{1, 3}, a4{1};
  EXPECT_TRUE(KTool::ArraysEqual(&a1, &a1));
  EXPECT_TRUE(KTool::ArraysEqual(&a1, &a2));
  EXPECT_FALSE(KTool::ArraysEqual(&a1, &a3));
  EXPECT_FALSE(KTool::ArraysEqual(&a1, &a4));
  // The type is spelled out because nullptr gives nothing to deduce it from. Null equals only
  // null.
  EXPECT_FALSE(KTool::ArraysEqual<std::vector<int>>(&a1, nullptr));
  EXPECT_TRUE(KTool::ArraysEqual<std::vector<int>>(nullptr, nullptr));
}

TEST_F(KToolObjectsTest, SplitsAndMaps) {
  // Each character of the second text is a separator of its own. Parts are trimmed and empty ones
  // dropped, so ";;" and the trailing comma add nothing.
  EXPECT_EQ(KTool::Split<int>(" 1, 2 ;;3 ,", ",;"), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(KTool::Split<int>("", ",").empty());
  EXPECT_EQ(KTool::Split<std::string>("a|b", "|"), (std::vector<std::string>{"a", "b"}));
  // A part that is no number throws; it is not skipped as an empty one is.
  EXPECT_THROW(KTool::Split<int>("1,x", ","), FormatException);
  const std::map<int, float> dict = KTool::SplitToDict<int, float>("1:0.5; 2:3 ;;", ';', ':');
  EXPECT_EQ(dict, (std::map<int, float>{{1, 0.5f}, {2, 3.f}}));
  // Each pair is followed by the separator, the last one too, and pairs come in the map's key
  // order. Since empty entries are ignored on reading, the text can be split again.
  EXPECT_EQ(KTool::DictToSplitStr(dict, ';', ':'), "1:0.5;2:3;");
  // The entry breaks into "a", "1" and "9"; only the first two are used.
  EXPECT_EQ((KTool::SplitToDict<std::string, int>("a=1=9", ',', '=')), (std::map<std::string, int>{{"a", 1}}));
  // An entry without a value is an error, unlike an empty entry.
  EXPECT_THROW((KTool::SplitToDict<std::string, int>("a", ',', '=')), std::out_of_range);
  EXPECT_TRUE((KTool::SplitToDict<int, int>("", ',', '=')).empty());

  const std::vector<int> list{4, 5, 6};
  std::set<int> seen;
  // In 300 fair draws from three items, missing a given one has a chance of (2/3)^300, so this
  // does not fail by bad luck.
  for (int i = 0; i < 300; ++i) seen.insert(KTool::GetRandomItemFromList(list));
  EXPECT_EQ(seen, (std::set<int>{4, 5, 6}));
  EXPECT_THROW(KTool::GetRandomItemFromList(std::vector<int>{}), std::out_of_range);

  enum class Kind { Small = 1, Large = 7 };
  // C++ keeps no enum names at run time, so the caller passes the table of names. The lookup is
  // case-sensitive.
  const std::pair<const char*, Kind> names[] = {{"Small", Kind::Small}, {"Large", Kind::Large}};
  EXPECT_EQ(KTool::ToEnum<Kind>("Large", names), Kind::Large);
  EXPECT_THROW(KTool::ToEnum<Kind>("large", names), std::invalid_argument);

  GameObject* root = Make("root");
  GameObject* leaf = Make("leaf", Make("mid", root));
  auto* marker = leaf->AddComponent<Engine::SphereCollider>().Get();
  // The path is relative to the transform and joined with slashes. Path and transform may be given
  // in either order, as the next line shows.
  EXPECT_EQ(KTool::GetChildComponent<Engine::SphereCollider>(root->transform(), "mid/leaf", true), marker);
  // The child exists here but has no such component, and that also gives null.
  EXPECT_EQ(KTool::GetChildComponent<Engine::SphereCollider>("mid", root->transform(), true), nullptr);
  // As in the tree search, the unreported miss is checked before the reported one, since log
  // entries stay.
  EXPECT_EQ(KTool::GetChildComponent<Engine::SphereCollider>(root->transform(), "mid/none", false), nullptr);
  EXPECT_FALSE(log.Contains("Get Child Error"));
  EXPECT_EQ(KTool::GetChildComponent<Engine::SphereCollider>(root->transform(), "mid/none", true), nullptr);
  EXPECT_TRUE(log.Contains("Get Child Error: mid/none"));
  EXPECT_EQ(KTool::GetChildComponent<Engine::SphereCollider>(nullptr, "x", true), nullptr);
}

}  // namespace
}  // namespace Halvorn
