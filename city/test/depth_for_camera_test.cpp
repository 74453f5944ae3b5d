// Sprite sorting of city objects by texture, and the wall components.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "city/CityLua.h"
#include "city/grid/DepthForCamera.h"
#include "city/grid/Wall.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SortingLayer.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Transform.h"

namespace Halvorn::City {
namespace {

using Engine::GameObject;
using Engine::Ref;
using Engine::SpriteRenderer;

// Each call makes a new texture object, so two sprites with the same texture name share no
// pointer. When they still get the same order, the lookup must go by name.
std::shared_ptr<Engine::Sprite> SpriteOf(const std::string& textureName) {
  auto texture = std::make_shared<Engine::Texture2D>(4, 4);
  texture->name = textureName;
  return Engine::Sprite::Create(texture, {0, 0, 4, 4}, {0.5f, 0.5f});
}

class DepthForCameraTest : public ::testing::Test {
 protected:
  // Orders depend on static state that earlier tests have changed, so the list, the start value
  // and the counter are put back here. Automatic orders then begin at -1000 in each test.
  void SetUp() override {
    Engine::FrameDriver::Reset();
    RegisterCityComponents();
    DepthForCamera::order_list.clear();
    DepthForCamera::spritemap_start_index = -1000;
    DepthForCamera::spritemap_cur_index = 0;
  }
  void TearDown() override { Engine::FrameDriver::Reset(); }

  // A city object with one sprite renderer per texture name ("" for a renderer without a sprite),
  // each on a child of its own, the last one inactive.
  Ref<DepthForCamera> CityObject(const std::vector<std::string>& textures) {
    Ref<GameObject> root = GameObject::Create("building");
    for (size_t i = 0; i < textures.size(); ++i) {
      Ref<GameObject> child = GameObject::Create("part" + std::to_string(i));
      child->transform()->SetParent(root->transform());
      auto r = child->AddComponent<SpriteRenderer>();
      if (!textures[i].empty()) r->sprite = SpriteOf(textures[i]);
      // A lone child stays active; the last one is switched off only when there are several.
      if (i + 1 == textures.size() && i > 0) child->SetActive(false);
    }
    // The component comes last, when its children are already in place, so no test depends on a
    // later child notification unless it adds a child itself.
    return root->AddComponent<DepthForCamera>();
  }
  static std::vector<int> Orders(const Ref<DepthForCamera>& d) {
    std::vector<int> out;
    // Passing true includes inactive children. The result follows child order, so it lines up with
    // the texture names given to CityObject.
    for (auto* r : d->gameObject()->GetComponentsInChildren<SpriteRenderer>(true)) out.push_back(r->sortingOrder);
    return out;
  }

  Engine::FrameDriver driver;
};

TEST_F(DepthForCameraTest, TexturesShareOneAutomaticOrder) {
  auto a = CityObject({"roof", "wall", "door"});
  // The argument -1 asks for automatic orders: each new texture name takes the start value plus
  // the counter, here -1000 + 0, + 1 and + 2.
  a->SetOrder(-1);
  EXPECT_EQ(Orders(a), (std::vector<int>{-1000, -999, -998})) << "inactive children count too";
  auto b = CityObject({"door", "roof"});
  b->SetOrder(-1);
  // Both names are already on record, so they are looked up whatever their position here, and the
  // list does not grow.
  EXPECT_EQ(Orders(b), (std::vector<int>{-998, -1000}));
  EXPECT_EQ(DepthForCamera::order_list.size(), 3u);
  EXPECT_EQ(DepthForCamera::order_list[1].alter_name, "wall");
  EXPECT_EQ(DepthForCamera::order_list[1].shader_name, "wall");
  for (auto* r : b->gameObject()->GetComponentsInChildren<SpriteRenderer>(true))
    EXPECT_EQ(r->sortingLayerName(), "CityBuilding");
}

TEST_F(DepthForCameraTest, AnExplicitOrderIsRecordedForANewTextureAndStillAdvancesTheCounter) {
  auto a = CityObject({"tower"});
  // The tower is recorded with order 5, yet the counter still moves from 0 to 1. The gate, the
  // next new name, therefore gets -1000 + 1 = -999.
  a->SetOrder(5);
  EXPECT_EQ(Orders(a), (std::vector<int>{5}));
  auto b = CityObject({"gate", "tower"});
  b->SetOrder(-1);
  EXPECT_EQ(Orders(b), (std::vector<int>{-999, 5})) << "the counter skipped one value";
  b->SetOrder(12);
  // An explicit order overrides the recorded ones on the renderers but not in the list, so the
  // next automatic call brings back -999 and 5.
  EXPECT_EQ(Orders(b), (std::vector<int>{12, 12}));
  EXPECT_EQ(DepthForCamera::order_list[0].order, 5) << "the record keeps its first order";
  b->SetOrder(-1);
  EXPECT_EQ(Orders(b), (std::vector<int>{-999, 5}));
}

TEST_F(DepthForCameraTest, RenderersWithoutSpritesAreLeftAsTheyAre) {
  auto a = CityObject({"", "well"});
  auto* bare = a->gameObject()->GetComponentsInChildren<SpriteRenderer>(true)[0];
  // Values that SetOrder would not assign itself make any write to this renderer show up. No frame
  // has run, so Start has not touched the layers either.
  bare->sortingOrder = 77;
  bare->SetSortingLayerName("Default");
  a->SetOrder(-1);
  EXPECT_EQ(bare->sortingOrder, 77);
  EXPECT_EQ(bare->sortingLayerName(), "Default");
  EXPECT_EQ(DepthForCamera::order_list.size(), 1u);
}

TEST_F(DepthForCameraTest, StartAndNewChildrenPutEveryRendererOnTheCityLayer) {
  auto a = CityObject({"roof", "wall"});
  driver.Step(0.02f);  // Start
  for (auto* r : a->gameObject()->GetComponentsInChildren<SpriteRenderer>(true))
    EXPECT_EQ(r->sortingLayerName(), "CityBuilding");
  Ref<GameObject> late = GameObject::Create("chimney");
  auto r = late->AddComponent<SpriteRenderer>();
  EXPECT_EQ(r->sortingLayerName(), "Default");
  // Attaching the child changes its layer at once, with no frame in between, so the component
  // reacts to the hierarchy change and not just at Start.
  late->transform()->SetParent(a->transform());
  EXPECT_EQ(r->sortingLayerName(), "CityBuilding");
  EXPECT_EQ(r->sortingLayerID(), Engine::SortingLayer::NameToID("CityBuilding"));
  // An unknown name maps to id 0, so the equality above would also hold if the layer did not
  // exist; this check rules that out.
  EXPECT_NE(r->sortingLayerID(), 0);
}

TEST_F(DepthForCameraTest, LayerByNameAndId) {
  auto a = CityObject({});
  a->SetLayer("CityBuilding");
  EXPECT_EQ(a->LayerId, Engine::SortingLayer::NameToID("CityBuilding"));
  EXPECT_EQ(a->Layer(), "CityBuilding");
  a->SetLayer("NoSuchLayer");
  // An unknown name falls back to id 0, whose name is "Default". The other way round there is no
  // fallback: an unknown id is kept as set and reads back as an empty name.
  EXPECT_EQ(a->LayerId, 0);
  EXPECT_EQ(a->Layer(), "Default");
  a->LayerId = 9999;
  EXPECT_EQ(a->Layer(), "");
}

TEST_F(DepthForCameraTest, WallCollectsItsPartsAndLaysThemOut) {
  Ref<GameObject> root = GameObject::Create("wall");
  Ref<GameObject> first = GameObject::Create("a");
  Ref<GameObject> second = GameObject::Create("b");
  first->transform()->SetParent(root->transform());
  second->transform()->SetParent(root->transform());
  // This child gets its part before the wall exists, so the test can tell a part that is reused
  // from one that the wall adds.
  auto given = first->AddComponent<WallPart>();
  given->distance = 2.f;
  auto wall = root->AddComponent<Wall>();
  // The wall gathers its children while it is being added; no frame is needed.
  ASSERT_EQ(wall->parts.size(), 2u);
  EXPECT_EQ(wall->parts[0], given);
  ASSERT_TRUE(second->GetComponent<WallPart>()) << "a child without a part gets one";
  EXPECT_EQ(wall->parts[1].Get(), second->GetComponent<WallPart>());

  Ref<GameObject> third = GameObject::Create("c");
  third->transform()->SetParent(root->transform());
  EXPECT_EQ(wall->parts.size(), 3u) << "a new child joins";
  second->transform()->SetParent(nullptr);
  EXPECT_EQ(wall->parts.size(), 2u) << "a child taken away leaves";
  Engine::Object::DestroyImmediate(third);
  EXPECT_EQ(wall->parts.size(), 1u) << "a destroyed child leaves";
  // The source was detached above but still carries its part, and the copy is created directly
  // under the root. It must be picked up without a separate SetParent call, and be listed once.
  Ref<GameObject> copy = Engine::Object::Instantiate(*second, root->transform());
  EXPECT_EQ(wall->parts.size(), 2u) << "a child made in place joins";
  EXPECT_EQ(wall->parts[1].Get(), copy->GetComponent<WallPart>());
  Engine::Object::DestroyImmediate(copy);

  wall->direction = WallDirection::Vertical;
  // The wall's direction is pushed down to its parts, and each part is then placed from its own
  // distance. Vertical puts the distance of 2 on x, horizontal puts it on z.
  wall->UpdateInEditor();
  EXPECT_EQ(given->direction, WallDirection::Vertical);
  EXPECT_EQ(first->transform()->localPosition(), Engine::Vector3(2.f, 0.f, 0.f));
  Engine::Vector3 e = first->transform()->eulerAngles();
  EXPECT_NEAR(e.x, 45.f, 1e-3f);
  // Euler angles are reported from 0 to 360, so a turn of -45 degrees reads as 315.
  EXPECT_NEAR(e.y, 315.f, 1e-3f);
  given->direction = WallDirection::Horizontal;
  // A part can also be laid out alone: changing its direction takes effect once SetPosition is
  // called.
  given->SetPosition();
  EXPECT_EQ(first->transform()->localPosition(), Engine::Vector3(0.f, 0.f, 2.f));
}

}  // namespace
}  // namespace Halvorn::City
