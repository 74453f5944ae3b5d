// JSON nesting is bounded where documents come from files: a small document nested far too deep
// fails to parse instead of overflowing the stack in the parser or the copies after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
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
  // Objects count towards the depth just as arrays do, and here they stay just inside the bound.
  EXPECT_FALSE(BoundedJson::Parse(test::NestedJson(BoundedJson::MaxDepth - 1, "{\"a\":", "}")).is_discarded());
  EXPECT_TRUE(BoundedJson::Parse(test::NestedJson(BoundedJson::MaxDepth + 2)).is_discarded());
  EXPECT_TRUE(BoundedJson::Parse(test::NestedJson(300000, "{\"a\":", "}")).is_discarded());
  // The bound also holds when the caller asks for another nlohmann type, here the one that keeps
  // key order.
  EXPECT_TRUE(BoundedJson::Parse<nlohmann::ordered_json>(test::NestedJson(25000)).is_discarded());
  // Malformed text gives the same discarded result as nesting that is too deep, so a caller that
  // needs the reason has to use ParseOrThrow.
  EXPECT_TRUE(BoundedJson::Parse("[1,").is_discarded());
  EXPECT_EQ(BoundedJson::Parse(R"({"a":[1,{"b":2}]})")["a"][1]["b"], 2);
  // A string of 5000 characters with a limit of 100 comes back as 103 characters, so the limit is
  // not the exact size of the result.
  const std::string longText = BoundedJson::Prefix(nlohmann::json(std::string(5000, 'x')), 100);
  EXPECT_EQ(longText.size(), 103u);
}

TEST(BoundedJson, TheBoundIsExactAndTheReasonIsKept) {
  // The outermost value is level 0: MaxDepth + 1 nested arrays are the most that parse.
  EXPECT_FALSE(BoundedJson::Parse(test::NestedJson(BoundedJson::MaxDepth + 1)).is_discarded());
  EXPECT_TRUE(BoundedJson::Parse(test::NestedJson(BoundedJson::MaxDepth + 2)).is_discarded());
  // The second argument replaces MaxDepth. A bound of 3 allows levels 0 to 3, so four nested
  // arrays parse and five do not.
  EXPECT_FALSE(BoundedJson::Parse(test::NestedJson(4), 3).is_discarded());
  EXPECT_TRUE(BoundedJson::Parse(test::NestedJson(5), 3).is_discarded());
  EXPECT_EQ(BoundedJson::ParseOrThrow(test::NestedJson(3)), nlohmann::json::parse(test::NestedJson(3)));
  // The exception type tells the two failures apart: nlohmann's parse_error does not derive from
  // std::runtime_error, so neither check could pass on the other's exception.
  EXPECT_THROW(BoundedJson::ParseOrThrow(test::NestedJson(BoundedJson::MaxDepth + 2)), std::runtime_error);
  EXPECT_THROW(BoundedJson::ParseOrThrow("[1,"), nlohmann::json::parse_error);
  EXPECT_THROW(BoundedJson::ParseOrThrow("{} trailing"), nlohmann::json::parse_error);
  EXPECT_TRUE(BoundedJson::Parse("{} trailing").is_discarded());
  EXPECT_TRUE(BoundedJson::Parse("").is_discarded());
}

// Random documents, some cut or altered: within the bound the result is nlohmann's own parse
// of the same text (both discarded for a text that is not JSON); past it, always discarded.
TEST(BoundedJson, RandomDocumentsParseAsNlohmannDoesWithinTheBound) {
  // The seed is fixed and the standard specifies mt19937's sequence, so a failing round comes back
  // on the next run.
  std::mt19937 random(38);
  // `deepest`: the level of the deepest object or array (-1 for none).
  std::function<std::string(int, int&)> value = [&](int depth, int& deepest) -> std::string {
    // Picks 4 to 6 open a container. Below level 12 only the scalar picks 0 to 3 remain, which
    // ends the recursion.
    const int pick = static_cast<int>(random() % (depth > 12 ? 4 : 7));
    switch (pick) {
      case 0: return std::to_string(static_cast<int>(random() % 2001) - 1000);
      case 1: return "\"s" + std::to_string(random() % 100) + "\"";
      case 2: return random() % 2 ? "true" : "null";
      // Exponents run up to 399, but a double ends near 1.8e308. A number such as 1.5e309 is well
      // formed and still discarded by nlohmann, and the bounded parse has to agree.
      case 3: return "1.5e" + std::to_string(random() % 400);
      case 4: case 5: {
        // Raised before the children are made, so an empty container counts too: [[]] gives 1.
        deepest = std::max(deepest, depth);
        std::string out = "[";
        for (int n = static_cast<int>(random() % 4), i = 0; i < n; ++i) out += (i ? "," : "") + value(depth + 1, deepest);
        return out + "]";
      }
      default: {
        deepest = std::max(deepest, depth);
        std::string out = "{";
        for (int n = static_cast<int>(random() % 4), i = 0; i < n; ++i)
          out += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + value(depth + 1, deepest);
        return out + "}";
      }
    }
  };
  int within = 0, past = 0;
  for (int round = 0; round < 3000; ++round) {
    int deepest = -1;
    std::string text = value(0, deepest);
    // The new length is below the old one, so at least one character goes, and the text may end up
    // empty.
    if (round % 5 == 1 && !text.empty()) text.resize(random() % text.size());
    if (round % 5 == 2 && !text.empty()) text[random() % text.size()] = "[]{},:\"x"[random() % 8];
    const int bound = static_cast<int>(random() % 8);
    const auto bounded = BoundedJson::Parse(text, bound);
    // `deepest` was measured before the text was cut or altered, so it proves nothing about such a
    // text once it exceeds the bound. Those rounds are left unchecked.
    if (round % 5 != 1 && round % 5 != 2 && deepest > bound) {  // unaltered text nested past the bound
      ++past;
      EXPECT_TRUE(bounded.is_discarded()) << text;
    } else if (deepest <= bound) {
      ++within;
      const auto plain = nlohmann::json::parse(text, nullptr, false);
      ASSERT_EQ(bounded.is_discarded(), plain.is_discarded()) << text;
      if (!plain.is_discarded()) {
        // Compared only for real values, because nlohmann does not treat two discarded values as
        // equal.
        EXPECT_EQ(bounded, plain) << text;
      }
    }
  }
  // These floors keep the test from passing idly if a change to the generator or the bounds
  // starves one of the two branches.
  EXPECT_GT(within, 500);
  EXPECT_GT(past, 100);
}

class Deep : public DataAsset {
  HALVORN_ASSET_TYPE(Deep, DataAsset)
};

TEST(BoundedJson, ADataAssetNestedTooDeepIsRefusedNotACrash) {
  // Registered so that a refusal cannot come from an unknown type name.
  DataAsset::RegisterType<Deep>();
  std::string error;
  const std::string meta = R"({"type":"Deep","data":)" + test::NestedJson(25000) + "}";
  auto bytes = BundleFormat::Write("deep", {{"assets/bundleresources/deep/d.asset", BundleFormat::AssetKind::Data, meta, ""}},
                                   error);
  // Writing has to succeed, which shows that the nesting in the meta text is met on loading and
  // not in the writer.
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
  // The shallow text shows that the wrapping is valid, so depth alone decides the next check. The
  // value of "x" starts at level 4, inside the root, the list, the component and its fields, so
  // three arrays reach level 6.
  EXPECT_TRUE(GameObjectTemplate::FromJson(text(3), error)) << error;
  EXPECT_FALSE(GameObjectTemplate::FromJson(text(15000), error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace Engine
