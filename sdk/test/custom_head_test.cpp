/*
 * Checks the avatar texture cache: Base64 image text goes in, a shared UI texture comes out, and
 * equal image bytes give the same object. The tests build real PNGs, ask through CustomHead,
 * InitSdk or Lua, and compare pointers and the cached count. A restart empties the cache, and bad
 * input gives null.
 */
#include <gtest/gtest.h>

#include "platform/lua/State.h"
#include "platform/ui/GLoader.h"
#include "platform/ui/UIPackageLua.h"
#include "sdk/CustomHead.h"
#include "sdk/SdkLua.h"
#include "sdk/InitSdk.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

// Gives the PNG bytes of a one-colour image, so another size or colour makes another cache entry.
std::string Png(int w, int h, uint32_t rgba) {
  Engine::Texture2D t(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t.SetPixel32(x, y, rgba);
  return t.EncodeToPNG();
}

class CustomHeadTest : public test::SdkFixture {};

TEST_F(CustomHeadTest, OneTexturePerImageBytes) {
  const std::string b64 = test::Base64(Png(4, 3, 0xFF0000FFu));
  auto a = CustomHead::GetTexture(b64);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->width(), 4);  // the image's own size
  EXPECT_EQ(a->height(), 3);
  // The requested 64 by 64 has no effect on a hit: the 4 by 3 texture comes back.
  EXPECT_EQ(CustomHead::CreateTexture(b64, 64, 64), a);
  // The same bytes in other Base64 text (line breaks) share the texture.
  std::string wrapped = b64;
  wrapped.insert(8, "\n");
  EXPECT_EQ(InitSdk::GetTexture(wrapped), a);
  EXPECT_NE(CustomHead::GetTexture(test::Base64(Png(4, 3, 0x00FF00FFu))), a);
  // Four requests, but two distinct images.
  EXPECT_EQ(CustomHead::CachedCount(), 2u);
}

TEST_F(CustomHeadTest, CleaningTheCacheDecodesAgain) {
  const std::string b64 = test::Base64(Png(2, 2, 0x123456FFu));
  auto before = CustomHead::GetTexture(b64);
  InitSdk::OnRestart();
  EXPECT_EQ(CustomHead::CachedCount(), 0u);
  auto after = CustomHead::GetTexture(b64);
  ASSERT_TRUE(after);
  // The old texture is still alive, as the checks below need, so its address cannot be reused and
  // unequal pointers do mean a new one.
  EXPECT_NE(after, before);
  EXPECT_TRUE(before->disposed());  // its engine texture went with the restart
  EXPECT_FALSE(before->nativeTexture());
}

// What Lua does with an avatar: a UI loader shows the cached UI texture.
TEST_F(CustomHeadTest, ALoaderShowsTheAvatarFromLua) {
  RegisterSdkLua();
  UIPackage::RegisterUIPackageLua();
  auto loader = std::make_shared<UIPackage::GLoader>();
  Lua::State lua;
  // Lua gets a raw pointer; loader is declared before the state and so outlives it.
  lua.Global("loader", loader.get());
  lua.Global("b64", test::Base64(Png(5, 4, 0x336699FFu)));
  lua.DoString(R"(
    local InitSdk = halvornsdk.InitSdk
    loader.texture = InitSdk.GetTexture(b64)
    SIZE = loader.texture.width .. "x" .. loader.texture.height
    SAME = InitSdk.CreateTexture(b64, 64, 64) == loader.texture
    NONE = InitSdk.GetTexture("@@") == nil
  )");
  EXPECT_EQ(lua.Global<std::string>("SIZE"), "5x4");
  EXPECT_TRUE(lua.Global<bool>("SAME"));
  EXPECT_TRUE(lua.Global<bool>("NONE"));
  // Asking from C++ finds the texture that Lua loaded.
  EXPECT_EQ(loader->texture(), CustomHead::GetTexture(test::Base64(Png(5, 4, 0x336699FFu))));
}

TEST_F(CustomHeadTest, BadTextOrBadImageGivesNothingAndIsNotCached) {
  EXPECT_FALSE(CustomHead::GetTexture(""));
  EXPECT_FALSE(CustomHead::GetTexture("@@not base64@@"));
  // Valid Base64 this time, so it is the image decoding that fails.
  EXPECT_FALSE(CustomHead::CreateTexture(test::Base64("not an image"), 10, 10));
  EXPECT_FALSE(CustomHead::GetTexture(test::Base64("not an image")));
  EXPECT_EQ(CustomHead::CachedCount(), 0u);
  EXPECT_EQ(CustomHead::GetMD5("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace halvornsdk
