// Scene-object templates: reading the JSON tree and instantiating it through the registry.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/test/SceneFixture.h"

using namespace Engine;
using EngineTest::Calls;
using ::testing::ElementsAre;

namespace {

// Records its Awake and OnEnable with what it can see then: its fields and its object's children.
class Probe : public Component {
 public:
  std::string label = "unset";
  int hp = 0;
  // A missing "label" makes at() throw, which is how a test gets its fields refused. "hp" is
  // optional and falls back to 0.
  void SetFields(const nlohmann::json& fields) {
    label = fields.at("label").get<std::string>();
    hp = fields.value("hp", 0);
  }

 protected:
  void Awake() override {
    // Packs timing and visible state into one string: "root.Awake hp=5 children=2" shows that the
    // fields were set and both children attached before Awake ran.
    Calls().push_back(label + ".Awake hp=" + std::to_string(hp) + " children=" +
                      std::to_string(transform()->childCount()));
  }
  void OnEnable() override { Calls().push_back(label + ".OnEnable"); }
};

// Has no SetFields, so fields given to it in a template are reported as not taken.
class Plain : public Component {};

class TemplateTest : public EngineTest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // These names are what "type" in the JSON refers to. "NoSuchType" is not registered here,
    // which a later test relies on.
    ComponentRegistry::Register<Probe>("Probe");
    ComponentRegistry::Register<Plain>("Plain");
  }
  // Uses EXPECT because gtest's fatal ASSERT macros cannot be used in a function that returns a
  // value. A failed read therefore returns null, and the caller must decide whether to stop.
  static std::shared_ptr<GameObjectTemplate> Read(const std::string& text) {
    std::string error;
    auto t = GameObjectTemplate::FromJson(text, error);
    EXPECT_TRUE(t) << error;
    return t;
  }
};

// The tree mixes the states that decide who wakes: enabled components, a disabled one ("off") and
// one on an inactive object (Weapon). Neither "off" nor "weapon" gives hp, so both show the
// default 0.
const char* kHero = R"({
  "name": "Hero", "layer": 3, "tag": "Player",
  "transform": {"position": [10, 0, 0]},
  "components": [{"type": "Probe", "fields": {"label": "root", "hp": 5}}, {"type": "Plain"}],
  "children": [
    {"name": "Body",
     "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
     "components": [{"type": "Probe", "fields": {"label": "body", "hp": 7}},
                    {"type": "Probe", "enabled": false, "fields": {"label": "off"}}],
     "children": [{"name": "Weapon", "active": false,
                   "components": [{"type": "Probe", "fields": {"label": "weapon"}}]}]},
    {"name": "Shadow", "layer": 8}
  ]
})";

TEST_F(TemplateTest, InstantiateBuildsTheWholeTreeBeforeAnythingWakes) {
  auto hero = Read(kHero);
  ASSERT_TRUE(hero);
  Ref<GameObject> go = hero->Instantiate();
  ASSERT_TRUE(go);
  // Awake sees its fields and the finished tree; the disabled component wakes but is not
  // enabled; the inactive object's component does not wake.
  EXPECT_THAT(Take(), ElementsAre("root.Awake hp=5 children=2", "root.OnEnable", "body.Awake hp=7 children=1",
                                  "body.OnEnable", "off.Awake hp=0 children=1"));
  // The instance's name is the template's with a suffix.
  EXPECT_EQ(go->name, "Hero(Clone)");
  EXPECT_EQ(go->layer, 3);
  EXPECT_EQ(go->tag, "Player");
  EXPECT_TRUE(go->activeInHierarchy());
  EXPECT_EQ(go->transform()->position(), Vector3(10, 0, 0));
  // Counts only the root's own components; the two Probes on Body are not included.
  EXPECT_EQ(go->GetComponents<Probe>().size(), 1u);
  EXPECT_TRUE(go->GetComponent<Plain>());

  Transform* body = go->transform()->Find("Body");
  ASSERT_TRUE(body);
  // Children keep the order of the JSON array, so Body comes before Shadow.
  EXPECT_EQ(body->GetSiblingIndex(), 0);
  EXPECT_EQ(body->localPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(body->localScale(), Vector3(2, 2, 2));
  // Compared with a tolerance because floating-point rotation maths need not give back exactly 90.
  EXPECT_NEAR(body->localEulerAngles().y, 90.f, 1e-3f);
  auto probes = body->gameObject()->GetComponents<Probe>();
  ASSERT_EQ(probes.size(), 2u);
  // Components also keep their JSON order, so index 1 is the disabled "off".
  EXPECT_FALSE(probes[1]->enabled());

  Transform* weapon = go->transform()->Find("Body/Weapon");
  ASSERT_TRUE(weapon);
  EXPECT_FALSE(weapon->gameObject()->activeSelf());
  EXPECT_EQ(weapon->gameObject()->GetComponent<Probe>()->label, "weapon");
  EXPECT_EQ(go->transform()->Find("Shadow")->gameObject()->layer, 8);

  // Waking was put off, not skipped: the first activation runs Awake and then OnEnable. The
  // earlier Take has already removed the other calls from the record.
  weapon->gameObject()->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("weapon.Awake hp=0 children=0", "weapon.OnEnable"));
}

TEST_F(TemplateTest, EveryInstanceIsItsOwn) {
  auto hero = Read(kHero);
  Ref<GameObject> a = hero->Instantiate();
  Ref<GameObject> b = hero->Instantiate();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
  // Changes one instance only. The other still reads 5, and so do the fields kept in the template.
  a->GetComponent<Probe>()->hp = 99;
  EXPECT_EQ(b->GetComponent<Probe>()->hp, 5);
  EXPECT_EQ(hero->root().components[0].fields["hp"], 5);  // the template is untouched
}

TEST_F(TemplateTest, PlacementUnderAParent) {
  Ref<GameObject> parent = GameObject::Create("parent");
  parent->transform()->SetPosition(Vector3(100, 0, 0));
  auto t = Read(R"({"name": "Child", "transform": {"position": [1, 0, 0]}})");
  // Without the second argument the template's position is local to the parent: 100 + 1 = 101 in
  // world space.
  Ref<GameObject> local = t->Instantiate(parent->transform());
  EXPECT_EQ(local->transform()->parent(), parent->transform());
  EXPECT_EQ(local->transform()->localPosition(), Vector3(1, 0, 0));
  EXPECT_EQ(local->transform()->position(), Vector3(101, 0, 0));
  // With true the same position is taken as a world position, so the parent's offset of 100 is not
  // added.
  Ref<GameObject> world = t->Instantiate(parent->transform(), true);
  EXPECT_EQ(world->transform()->position(), Vector3(1, 0, 0));
}

TEST_F(TemplateTest, InactiveRootWakesWhenActivated) {
  auto t = Read(R"({"name": "Off", "active": false, "components": [{"type": "Probe", "fields": {"label": "p"}}]})");
  Ref<GameObject> go = t->Instantiate();
  // The object exists and can be used, but none of its components has been called yet.
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(go->activeSelf());
  go->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("p.Awake hp=0 children=0", "p.OnEnable"));
}

TEST_F(TemplateTest, UnknownTypesAndRefusedFieldsAreLoggedTheRestIsBuilt) {
  auto t = Read(R"({"name": "X", "components": [
      {"type": "NoSuchType"},
      {"type": "Plain", "fields": {"a": 1}},
      {"type": "Probe", "fields": {"hp": 1}},
      {"type": "Probe", "fields": {"label": "ok"}}]})");
  LogCapture log;
  Ref<GameObject> go = t->Instantiate();
  ASSERT_TRUE(go);
  EXPECT_EQ(log.Count("NoSuchType", LogType::Error), 2);  // the registry's own message and ours
  EXPECT_TRUE(log.Contains("takes no fields"));
  EXPECT_TRUE(log.Contains("fields of 'Probe' refused"));
  EXPECT_TRUE(go->GetComponent<Plain>());
  auto probes = go->GetComponents<Probe>();
  // Refused fields do not cost the component: both Probes exist. The first one threw on the
  // missing label before it reached hp, so it keeps both defaults.
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[1]->label, "ok");
}

TEST_F(TemplateTest, DestroyedTemplateMakesNothing) {
  auto t = Read(R"({"name": "X"})");
  // The shared pointer still holds the C++ object, so calling Instantiate is valid; it returns an
  // empty reference.
  t->DestroyAsset();
  EXPECT_FALSE(t->Instantiate());
}

TEST_F(TemplateTest, DefaultsOfAMinimalNode) {
  auto t = Read(R"({"name": "a"})");
  // Only the name was given, so each value checked on this node is what the reader fills in by
  // itself.
  const auto& n = t->root();
  EXPECT_TRUE(n.active);
  EXPECT_EQ(n.layer, 0);
  EXPECT_EQ(n.tag, "Untagged");
  EXPECT_EQ(n.position, Vector3::zero);
  EXPECT_EQ(n.scale, Vector3::one);
  EXPECT_TRUE(n.components.empty() && n.children.empty());
  EXPECT_EQ(t->name, "a");
}

TEST_F(TemplateTest, MalformedTemplatesAreRefusedWithThePlace) {
  // Starts with one leaf and wraps it kMaxDepth times, which puts kMaxDepth + 1 nodes on one path,
  // a depth that must be refused.
  std::string deep = R"({"name": "n"})";
  for (int i = 0; i < GameObjectTemplate::kMaxDepth; ++i) deep = R"({"name": "n", "children": [)" + deep + "]}";
  struct Case {
    std::string text;
    const char* expect;
  };
  // Most expected fragments are the quoted key, so the message has to name the field at fault. The
  // "/a/b" case checks the place instead: the bad child has no usable name, so the path ends at
  // its parent. Layers 32 and 1.5 show that a layer must be a whole number below 32.
  const Case cases[] = {
      {"not json", "not JSON"},
      {"[]", "must be a JSON object"},
      {R"({"active": true})", "\"name\""},
      {R"({"name": 1})", "\"name\""},
      {R"({"name": "a", "active": 1})", "\"active\""},
      {R"({"name": "a", "layer": 32})", "\"layer\""},
      {R"({"name": "a", "layer": 1.5})", "\"layer\""},
      {R"({"name": "a", "tag": []})", "\"tag\""},
      {R"({"name": "a", "transform": []})", "\"transform\""},
      {R"({"name": "a", "transform": {"position": [1, 2]}})", "\"position\""},
      {R"({"name": "a", "transform": {"rotation": [1, 2]}})", "\"rotation\""},
      {R"({"name": "a", "transform": {"scale": [1, "2", 3]}})", "\"scale\""},
      {R"({"name": "a", "components": {}})", "\"components\""},
      {R"({"name": "a", "components": [{"fields": {}}]})", "\"type\""},
      {R"({"name": "a", "components": [{"type": "P", "fields": []}]})", "\"fields\""},
      {R"({"name": "a", "components": [{"type": "P", "enabled": "no"}]})", "\"enabled\""},
      {R"({"name": "a", "children": {}})", "\"children\""},
      {R"({"name": "a", "children": [{"name": "b", "children": [{"name": 2}]}]})", "template /a/b"},
      {deep, "nested deeper"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Prints at most 60 characters of the input, as the deeply nested case would flood the output.
    EXPECT_FALSE(GameObjectTemplate::FromJson(c.text, error)) << c.text.substr(0, 60);
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  }
}

}  // namespace
