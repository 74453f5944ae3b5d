/*
 * Checks the asset classes from outside: runtime type relations, destruction seen through
 * references, and loading from JSON or PNG bytes. Loader tests pair an accepted input with refused
 * ones and require a message for each refusal. A small DataAsset subclass serves the type and
 * registration tests, and a generated two-colour PNG serves the texture tests, so no asset files
 * are needed.
 */
#include <png.h>

#include <gtest/gtest.h>

#include "platform/engine/AssetBundleManifest.h"
#include "platform/engine/AudioClip.h"
#include "platform/engine/DataAsset.h"
#include "platform/engine/Material.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture2D.h"

namespace Engine {
namespace {

// Minimal registered type with one mandatory field, so that both a successful load and a refusal
// with its own message can be provoked.
class HeroTable : public DataAsset {
  HALVORN_ASSET_TYPE(HeroTable, DataAsset)

 public:
  int count = 0;
  bool FromJson(const nlohmann::json& data, std::string& error) override {
    // The presence test must come first, because indexing a const JSON object with a missing key
    // is not allowed. A fractional number is refused as well.
    if (!data.contains("count") || !data["count"].is_number_integer()) {
      error = "HeroTable needs count";
      return false;
    }
    count = data["count"].get<int>();
    return true;
  }
};

TEST(AssetType, IsAAndIsSubclassOf) {
  struct Case {
    const AssetType& type;
    const AssetType& other;
    bool isA;
    bool subclass;
  };
  // The rows pairing a type with itself separate the two queries: IsA includes the type,
  // IsSubclassOf does not. The reversed Texture row shows that the relation runs one way only.
  const Case cases[] = {
      {Texture2D::StaticType(), Texture::StaticType(), true, true},
      {Texture2D::StaticType(), Asset::StaticType(), true, true},
      {Texture::StaticType(), Texture2D::StaticType(), false, false},
      {Texture2D::StaticType(), Texture2D::StaticType(), true, false},
      {HeroTable::StaticType(), DataAsset::StaticType(), true, true},
      {DataAsset::StaticType(), DataAsset::StaticType(), true, false},
      {TextAsset::StaticType(), DataAsset::StaticType(), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.type.IsA(c.other), c.isA) << c.type.Name() << " / " << c.other.Name();
    EXPECT_EQ(c.type.IsSubclassOf(c.other), c.subclass) << c.type.Name() << " / " << c.other.Name();
  }
  TextAsset text("x");
  // Asking through the base reference shows that GetType reports the object's real class.
  // Comparing addresses also requires a single type object per class.
  const Asset& asAsset = text;
  EXPECT_EQ(&asAsset.GetType(), &TextAsset::StaticType());
  EXPECT_EQ(TextAsset::StaticType().Name(), "TextAsset");
}

TEST(AssetType, DestroyAssetMakesRefsTestFalse) {
  auto text = std::make_shared<TextAsset>("abc");
  Ref<TextAsset> ref(text.get());
  ASSERT_TRUE(ref);
  // The shared_ptr still owns the object here, so the reference must turn false because of the
  // destroyed state and not because memory was released.
  text->DestroyAsset();
  EXPECT_TRUE(text->IsDestroyed());
  EXPECT_FALSE(ref);
  EXPECT_EQ(text->text(), "abc");  // memory stays valid for holders
}

TEST(DataAsset, RegisteredTypeLoadsAsItsClassOthersAsPlainDataAsset) {
  // Registration has to precede Create, which picks the class from the type name.
  DataAsset::RegisterType<HeroTable>();
  std::string error;
  auto hero = DataAsset::Create("HeroTable", {{"count", 3}}, error);
  ASSERT_TRUE(hero) << error;
  EXPECT_EQ(&hero->GetType(), &HeroTable::StaticType());
  EXPECT_EQ(std::static_pointer_cast<HeroTable>(hero)->count, 3);
  EXPECT_EQ(hero->typeName(), "HeroTable");
  EXPECT_EQ(hero->data()["count"], 3);

  // An unknown type name is not an error: the result is a plain DataAsset that keeps the requested
  // name.
  auto plain = DataAsset::Create("Unregistered", {{"a", 1}}, error);
  ASSERT_TRUE(plain);
  EXPECT_EQ(&plain->GetType(), &DataAsset::StaticType());
  EXPECT_EQ(plain->typeName(), "Unregistered");

  // Clearing first ensures that the message checked below comes from this call.
  error.clear();
  EXPECT_FALSE(DataAsset::Create("HeroTable", {{"other", 1}}, error));
  EXPECT_EQ(error, "HeroTable needs count");
}

TEST(AssetBundleManifest, DependenciesDirectAndTransitiveWithCycle) {
  // Both ui/main and ui/common need fonts, which tests that a shared dependency is listed once.
  AssetBundleManifest m({{"ui/main", {"ui/common", "fonts"}},
                         {"ui/common", {"atlas/a", "fonts"}},
                         {"atlas/a", {"ui/main"}},  // cycle back to the start
                         {"fonts", {}}});
  // The names come back sorted, not in the order given above.
  EXPECT_EQ(m.GetAllAssetBundles(), (std::vector<std::string>{"atlas/a", "fonts", "ui/common", "ui/main"}));
  EXPECT_EQ(m.GetDirectDependencies("ui/main"), (std::vector<std::string>{"ui/common", "fonts"}));
  // Direct dependencies come first, then those one level further: ui/common and fonts, then
  // atlas/a. The cycle leads back to ui/main, which is left out of its own result.
  EXPECT_EQ(m.GetAllDependencies("ui/main"), (std::vector<std::string>{"ui/common", "fonts", "atlas/a"}));
  EXPECT_EQ(m.GetAllDependencies("atlas/a"), (std::vector<std::string>{"ui/main", "ui/common", "fonts"}));
  EXPECT_TRUE(m.GetAllDependencies("fonts").empty());
  EXPECT_TRUE(m.GetAllDependencies("unknown").empty());
}

TEST(AssetBundleManifest, JsonRoundTripAndRefusals) {
  AssetBundleManifest m({{"a", {"b"}}, {"b", {}}});
  std::string error;
  auto back = AssetBundleManifest::FromJson(m.ToJson(), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->GetAllDependencies("a"), std::vector<std::string>{"b"});
  EXPECT_EQ(back->name, "AssetBundleManifest");
  // The inputs fail at successive depths: no JSON, wrong top-level type, missing or wrongly typed
  // bundles, a dependency list that is a string, a non-string entry, and truncated text.
  for (const char* bad : {"", "[]", "{}", R"({"bundles":[]})", R"({"bundles":{"a":"b"}})",
                          R"({"bundles":{"a":[1]}})", "{\"bundles\":{"}) {
    error.clear();
    EXPECT_FALSE(AssetBundleManifest::FromJson(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(Material, FromJsonReadsEveryPropertyKind) {
  std::map<std::string, std::string> textures;
  std::string error;
  // Texture paths are returned through the map, not loaded, so the caller resolves them and sets
  // the textures.
  auto m = Material::FromJson(nlohmann::json::parse(R"({"shader": "S", "renderQueue": 2450, "keywords": ["A", "B"],
      "floats": {"_F": 0.5}, "colors": {"_C": [0, 0, 1, 1]}, "vectors": {"_V": [1, 2, 3, 4]},
      "textures": {"_T": "assets/x.png"}})"), textures, error);
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->shaderName(), "S");
  EXPECT_EQ(m->renderQueue, 2450);
  EXPECT_EQ(m->shaderKeywords(), (std::vector<std::string>{"A", "B"}));
  EXPECT_FLOAT_EQ(m->GetFloat("_F"), 0.5f);
  EXPECT_EQ(m->GetColor("_C"), Color::blue);
  EXPECT_FLOAT_EQ(m->GetVector("_V").w, 4.f);
  EXPECT_EQ(textures, (std::map<std::string, std::string>{{"_T", "assets/x.png"}}));
  EXPECT_TRUE(m->HasProperty("_C"));
  EXPECT_FALSE(m->HasProperty("_T"));  // until the caller sets the texture it resolved
  // Reading a colour that was never set gives clear and does not fail.
  EXPECT_EQ(m->GetColor("_none"), Color::clear);

  // Changing the copy's float and keyword must leave the original alone, while plain settings such
  // as renderQueue carry over.
  auto copy = m->Clone();
  copy->SetFloat("_F", 2.f);
  copy->DisableKeyword("A");
  EXPECT_FLOAT_EQ(m->GetFloat("_F"), 0.5f);
  EXPECT_TRUE(m->IsKeywordEnabled("A"));
  EXPECT_FALSE(copy->IsKeywordEnabled("A"));
  EXPECT_EQ(copy->renderQueue, 2450);
}

TEST(Material, FromJsonRefusals) {
  // Each pair holds an input and a fragment its error must contain. All inputs are well-formed
  // JSON, so the refusal comes from Material and the fragment shows which check fired.
  const std::pair<const char*, const char*> cases[] = {
      {"[]", "not an object"},
      {R"({})", "\"shader\""},
      {R"({"shader": "s", "renderQueue": "x"})", "\"renderQueue\""},
      {R"({"shader": "s", "keywords": "A"})", "\"keywords\""},
      {R"({"shader": "s", "keywords": [1]})", "keyword"},
      {R"({"shader": "s", "floats": []})", "\"floats\" must be an object"},
      {R"({"shader": "s", "floats": {"_F": "1"}})", "float _F"},
      {R"({"shader": "s", "colors": {"_C": [1, 1, 1]}})", "color _C"},
      {R"({"shader": "s", "vectors": {"_V": [1, 1, 1, "1"]}})", "vector _V"},
      {R"({"shader": "s", "textures": {"_T": 3}})", "texture _T"},
  };
  for (const auto& [text, expect] : cases) {
    std::map<std::string, std::string> textures;
    std::string error;
    EXPECT_FALSE(Material::FromJson(nlohmann::json::parse(text), textures, error)) << text;
    EXPECT_NE(error.find(expect), std::string::npos) << text << " -> " << error;
  }
}

TEST(AudioClip, LengthFromSamplesAndFrequency) {
  // 88200 / 44100 = 2 seconds; the first number, also 2, does not divide the result again. The
  // all-zero clip must give 0 and not the NaN of 0 / 0.
  EXPECT_FLOAT_EQ(AudioClip("x", 2, 44100, 88200).length(), 2.f);
  EXPECT_FLOAT_EQ(AudioClip("x", 0, 0, 0).length(), 0.f);
}

// A PNG written top row first, as image files are: the top row is red, the rest blue.
std::string TopRedPng(int w, int h) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Rows are packed without padding, four bytes per pixel: at width 3, pixel (2, 1) starts at
      // (1 * 3 + 2) * 4 = 20.
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = y == 0 ? 255 : 0;
      p[1] = 0;
      p[2] = y == 0 ? 0 : 255;
      p[3] = 255;
    }
  png_image image{};
  // libpng's simplified API rejects an image structure whose version is not set.
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // This libpng macro takes the structure and size by name, not by address, and stores the needed
  // byte count in size.
  png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr);
  std::string out(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
  // The write call updates size to the bytes actually written, so the string is trimmed to match.
  out.resize(size);
  return out;
}

TEST(Texture2D, LoadImageRowsRunBottomUp) {
  Texture2D tex;
  std::string error;
  ASSERT_TRUE(tex.LoadImage(TopRedPng(3, 2), error)) << error;
  EXPECT_EQ(tex.width(), 3);
  EXPECT_EQ(tex.height(), 2);
  // Pixels are packed with red in the highest byte and alpha in the lowest, so opaque red is
  // ff0000ff. With two rows, y = 1 is the upper one.
  EXPECT_EQ(tex.GetPixel32(0, 1), 0xff0000ffu);  // image top row is the texture's upper row
  EXPECT_EQ(tex.GetPixel32(2, 0), 0x0000ffffu);
  EXPECT_EQ(tex.GetPixel32(3, 0), 0u);  // outside
}

TEST(Texture2D, EncodeAndLoadRoundTrip) {
  // The unequal sides and the off-centre pixels would expose swapped axes or flipped rows. The
  // varied alpha values must survive too.
  Texture2D tex(4, 3);
  tex.SetPixel32(1, 2, 0x11223344u);
  tex.SetPixel32(3, 0, 0xaabbccddu);
  Texture2D back;
  std::string error;
  ASSERT_TRUE(back.LoadImage(tex.EncodeToPNG(), error)) << error;
  EXPECT_EQ(back.GetRawTextureData(), tex.GetRawTextureData());
  // A texture without pixels encodes to an empty string.
  EXPECT_TRUE(Texture2D().EncodeToPNG().empty());
}

TEST(Texture2D, DamagedImageLeavesTextureUnchanged) {
  Texture2D tex(2, 2);
  tex.SetPixel32(0, 0, 0x01020304u);
  // The source image is 5 by 5 while the texture is 2 by 2, so a load that changed the size before
  // failing would show in the width check.
  const std::string png = TopRedPng(5, 5);
  // Forty bytes cover the 8-byte PNG signature and the 25-byte header chunk, so the dimensions are
  // readable but the pixel data is missing.
  for (const std::string& bad : {std::string(), std::string("not a png"), png.substr(0, png.size() / 2),
                                 png.substr(0, 40)}) {
    std::string error;
    EXPECT_FALSE(tex.LoadImage(bad, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(tex.width(), 2);
    EXPECT_EQ(tex.GetPixel32(0, 0), 0x01020304u);
  }
}

}  // namespace
}  // namespace Engine
