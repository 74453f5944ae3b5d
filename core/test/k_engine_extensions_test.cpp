// KEngineExtensions: single coordinates, component checks, clip speed, text-to-number
// conversions and argument fetches.
#include <gtest/gtest.h>

#include "core/KEngineExtensions.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"
#include "platform/engine/Rigidbody.h"

namespace Halvorn {
namespace {

using Engine::GameObject;
using Engine::Vector3;

// Resets the engine both before and after a test, so that neither an earlier test nor this one
// leaves engine state behind. The capture lives as long as the test and lets it assert silence as
// well as messages.
class KEngineExtensionsTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::FrameDriver::Reset(); }
  void TearDown() override { Engine::FrameDriver::Reset(); }
  Engine::LogCapture log;
};

TEST_F(KEngineExtensionsTest, OneCoordinateChangesTheOthersStay) {
  GameObject* parent = GameObject::Create("p").Get();
  GameObject* go = GameObject::Create("c").Get();
  go->transform()->SetParent(parent->transform());
  parent->transform()->SetPosition({10, 20, 30});
  // These are world coordinates. Under a parent at (10, 20, 30) the local position becomes (-9,
  // -18, -27), so world and local accessors cannot be confused without a check failing.
  go->transform()->SetPosition({1, 2, 3});
  Engine::Transform& t = *go->transform();
  KEngineExtensions::SetPositionY(t, 7);
  EXPECT_FLOAT_EQ(KEngineExtensions::GetPositionX(t), 1);
  EXPECT_FLOAT_EQ(KEngineExtensions::GetPositionY(t), 7);
  EXPECT_FLOAT_EQ(KEngineExtensions::GetPositionZ(t), 3);
  KEngineExtensions::SetLocalPositionX(t, 0);
  EXPECT_FLOAT_EQ(KEngineExtensions::GetLocalPositionX(t), 0);
  // Local x of 0 puts the child at the parent's x, 10. Local z is still 3 - 30 = -27, untouched by
  // the changes to x and y.
  EXPECT_FLOAT_EQ(KEngineExtensions::GetPositionX(t), 10);
  EXPECT_FLOAT_EQ(KEngineExtensions::GetLocalPositionZ(t), -27);
  KEngineExtensions::SetPositionZ(t, 0);
  KEngineExtensions::SetPositionX(t, 5);
  KEngineExtensions::SetLocalPositionY(t, 1);
  KEngineExtensions::SetLocalPositionZ(t, 2);
  // World x of 5 is 5 - 10 = -5 locally; y and z were set locally last, which overrides the world
  // z of 0.
  EXPECT_EQ(t.localPosition(), Vector3(-5, 1, 2));
  KEngineExtensions::SetLocalScale(t, {2, 2, 2});
  EXPECT_EQ(t.localScale(), Vector3(2, 2, 2));
  KEngineExtensions::SetLocalScaleZero(t);
  EXPECT_EQ(t.localScale(), Vector3::zero);
  EXPECT_EQ(KEngineExtensions::ToVector2({1, 2, 3}), Engine::Vector2(1, 2));
  Engine::RectTransform* rt = go->AddComponent<Engine::RectTransform>().Get();
  rt->sizeDelta = {100, 50};
  KEngineExtensions::SetWidth(*rt, 30);
  KEngineExtensions::SetHeight(*rt, 40);
  EXPECT_EQ(rt->sizeDelta, Engine::Vector2(30, 40));
}

TEST_F(KEngineExtensionsTest, ComponentChecksAndClipSpeed) {
  GameObject* go = GameObject::Create("unit").Get();
  EXPECT_FALSE(KEngineExtensions::HasRigidbody(*go));
  EXPECT_FALSE(KEngineExtensions::HasAnimation(*go));
  go->AddComponent<Engine::Rigidbody>();
  Engine::Animation* anim = go->AddComponent<Engine::Animation>().Get();
  EXPECT_TRUE(KEngineExtensions::HasRigidbody(*go));
  EXPECT_TRUE(KEngineExtensions::HasAnimation(*go));
  EXPECT_THROW(KEngineExtensions::SetSpeed(*anim, 2.f), std::runtime_error) << "no default clip";
  auto idle = std::make_shared<Engine::AnimationClip>();
  idle->name = "idle";
  anim->SetClip(idle);
  // The same clip is registered under a second name. Only the state named after the default clip
  // may change speed; "other" stays at 1.
  anim->AddClip(idle, "other");
  KEngineExtensions::SetSpeed(*anim, 0.5f);
  EXPECT_EQ((*anim)["idle"]->speed, 0.5f);
  EXPECT_EQ((*anim)["other"]->speed, 1.f);
  // Removing the state by name gives the second error case: SetSpeed no longer finds a state for
  // the clip and throws instead of doing nothing.
  anim->RemoveClip("idle");
  EXPECT_THROW(KEngineExtensions::SetSpeed(*anim, 2.f), std::runtime_error) << "no state for the clip";
}

TEST_F(KEngineExtensionsTest, TextToNumbers) {
  // An empty text is 0, but a text of spaces alone is malformed, although spaces around a number
  // are accepted.
  EXPECT_EQ(KEngineExtensions::ToInt32(""), 0);
  EXPECT_EQ(KEngineExtensions::ToInt32(" 12 "), 12);
  EXPECT_THROW(KEngineExtensions::ToInt32("1.5"), FormatException);
  EXPECT_THROW(KEngineExtensions::ToInt32("  "), FormatException);
  // 3000000000 is well formed but above 2147483647, so the error is an overflow and not a format
  // error; the 64-bit conversion below takes the same text.
  EXPECT_THROW(KEngineExtensions::ToInt32("3000000000"), OverflowException);
  EXPECT_EQ(KEngineExtensions::ToInt64("3000000000"), 3000000000);
  EXPECT_EQ(KEngineExtensions::ToByte("255"), 255);
  EXPECT_THROW(KEngineExtensions::ToByte("256"), OverflowException);
  EXPECT_EQ(KEngineExtensions::ToFloat("1.5"), 1.5f);
  EXPECT_EQ(KEngineExtensions::ToFloat(""), 0.f);
  EXPECT_THROW(KEngineExtensions::ToFloat("1,5x"), FormatException);
}

TEST_F(KEngineExtensionsTest, ArgumentFetch) {
  // The positions are 0: 5, 1: "12", 2: nil, 3: "abc", 4: an empty text, 5: 2.5. Position 6 is the
  // first past the end.
  const std::vector<Lua::Value> args = {Lua::Value(5), Lua::Value("12"), Lua::Value(), Lua::Value("abc"),
                                        Lua::Value(""), Lua::Value(2.5)};
  EXPECT_EQ(KEngineExtensions::Get<int>(args, 0, true), 5);
  EXPECT_EQ(KEngineExtensions::Get<int>(args, 1, true), 12);
  EXPECT_EQ(KEngineExtensions::Get<std::string>(args, 0, true), "5");
  EXPECT_EQ(KEngineExtensions::Get<int>(args, 2, true), 0) << "nil";
  EXPECT_EQ(KEngineExtensions::Get<float>(args, 5, true), 2.5f);
  // Conversions between numbers and texts, and nil turning into the default, must not log
  // anything, even with the last argument true.
  EXPECT_EQ(log.Entries().size(), 0u);
  EXPECT_EQ(KEngineExtensions::Get<int>(args, 6, false), 0);
  EXPECT_EQ(log.Entries().size(), 0u) << "past the end, silently";
  EXPECT_EQ(KEngineExtensions::Get<int>(args, 6, true), 0);
  // The last argument decides only whether an offset past the end is reported. The message lists
  // all the arguments, with nil spelled out and the empty text as a gap.
  EXPECT_TRUE(log.Contains("[GetArg] [5, 12, nil, abc, , 2.5] args - offset: 6"));
  EXPECT_EQ(KEngineExtensions::Get<int>(args, 4, true), 0);
  EXPECT_FALSE(log.Contains("change to type")) << "the empty text gives the default silently";
  // A text that cannot be converted is logged even with the flag false, and the default is still
  // returned.
  EXPECT_EQ(KEngineExtensions::Get<int>(args, 3, false), 0);
  EXPECT_TRUE(log.Contains("[Error get from object[],  'abc' change to type Int32"));
}

}  // namespace
}  // namespace Halvorn
