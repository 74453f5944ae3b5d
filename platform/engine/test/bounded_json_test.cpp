// JSON nesting is bounded where documents come from files: a small document nested far too deep
// fails to parse instead of overflowing the stack in the parser or the copies after it.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/AssetBundle.h"
#include "platform/engine/BoundedJson.h"
#include "platform/engine/BundleFormat.h"
#include "platform/engine/DataAsset.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/engine/test/NestedJson.h"

namespace Engine {
namespace {

TEST(BoundedJson, DepthPastTheBoundFailsTheParse) {
  EXPECT_FALSE(BoundedJson::Parse(test::NestedJson(100)).is_discarded());
  EXPECT_FALSE(BoundedJson::Parse(test::NestedJson(BoundedJson::MaxDepth - 1, "{\"a\":", "}")).is_discarded());
  EXPECT_TRUE(BoundedJson::Parse(test::NestedJson(BoundedJson::MaxDepth + 2)).is_discarded());
  EXPECT_TRUE(BoundedJson::Parse(test::NestedJson(300000, "{\"a\":", "}")).is_discarded());
  EXPECT_TRUE(BoundedJson::Parse<nlohmann::ordered_json>(test::NestedJson(25000)).is_discarded());
  EXPECT_TRUE(BoundedJson::Parse("[1,").is_discarded());
  EXPECT_EQ(BoundedJson::Parse(R"({"a":[1,{"b":2}]})")["a"][1]["b"], 2);
  const std::string longText = BoundedJson::Prefix(nlohmann::json(std::string(5000, 'x')), 100);
  EXPECT_EQ(longText.size(), 103u);
}

class Deep : public DataAsset {
  HALVORN_ASSET_TYPE(Deep, DataAsset)
};

TEST(BoundedJson, ADataAssetNestedTooDeepIsRefusedNotACrash) {
  DataAsset::RegisterType<Deep>();
  std::string error;
  const std::string meta = R"({"type":"Deep","data":)" + test::NestedJson(25000) + "}";
  auto bytes = BundleFormat::Write("deep", {{"assets/bundleresources/deep/d.asset", BundleFormat::AssetKind::Data, meta, ""}},
                                   error);
  ASSERT_TRUE(bytes) << error;
  auto bundle = AssetBundle::LoadFromMemory(*bytes);
  EXPECT_FALSE(bundle && bundle->LoadAsset("d.asset"));
  AssetBundle::UnloadAllAssetBundles(true);
}

TEST(BoundedJson, ATemplateWithFieldsNestedTooDeepIsRefused) {
  std::string error;
  auto text = [](size_t depth) {
    return R"({"name":"T","components":[{"type":"Plain","fields":{"x":)" + test::NestedJson(depth) + "}}]}";
  };
  EXPECT_TRUE(GameObjectTemplate::FromJson(text(3), error)) << error;
  EXPECT_FALSE(GameObjectTemplate::FromJson(text(15000), error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace Engine
