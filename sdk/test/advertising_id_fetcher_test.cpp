/*
 * Checks that an advertising id request delivers its answer through a callback, once and on a
 * later frame, from Lua and from C++. The tests script the native answer, step the frames by hand,
 * then count callbacks and live handles.
 */
#include "sdk/AdvertisingIdFetcher.h"

#include <gtest/gtest.h>

#include "platform/lua/State.h"
#include "sdk/SdkLua.h"
#include "sdk/test/SdkFixture.h"

namespace halvornsdk {
namespace {

using Android::AnswerPolicy;
using Android::ScriptedNativeSdk;

class AdvertisingIdFetcherTest : public test::SdkFixture {
 protected:
  void SetUp() override {
    SdkFixture::SetUp();
    RegisterSdkLua();
  }
  void Frame() { driver.Step(1.0 / 30); }
  Lua::State lua;
};

// From Lua: the fetcher is asked with a callback proxy and answers on a later frame.
TEST_F(AdvertisingIdFetcherTest, TheIdReachesTheLuaCallbackOnALaterFrame) {
  lua.DoString(R"(
    GOT = {}
    halvornsdk.AdvertisingIdFetcher.RequestAdvertisingId(function(id) GOT[#GOT + 1] = id end)
  )");
  const std::string call = std::string(ScriptedNativeSdk::kAdIdFetcherClass) + ".requestAdvertisingId";
  ASSERT_EQ(sdk->CallsTo(call).size(), 1u);
  // The native call is already recorded, but its answer waits for a frame step.
  EXPECT_EQ(lua.DoString("return #GOT")[0].As<int>(), 0);
  Frame();
  EXPECT_EQ(lua.DoString("return GOT[1], #GOT")[0].As<std::string>(), "scripted-ad-0001");
  Frame();
  EXPECT_EQ(lua.DoString("return #GOT")[0].As<int>(), 1);
  sdk->ClearCalls();  // recorded calls hold their arguments
  // The baseline is taken after the Lua request has finished, so a handle kept by the second
  // request would raise the later count.
  const size_t handles = sdk->LiveHandles();
  sdk->SetResult("getAdId", std::string("ad-77"));
  std::string got;
  AdvertisingIdFetcher::RequestAdvertisingId([&](const std::string& id) { got = id; });
  Frame();
  EXPECT_EQ(got, "ad-77");
  sdk->ClearCalls();
  EXPECT_EQ(sdk->LiveHandles(), handles);  // the fetcher and its callback are let go once answered
}

TEST_F(AdvertisingIdFetcherTest, NoAnswerNoCallAndOnlyTheIdIsForwarded) {
  sdk->SetPolicy("requestAdvertisingId", AnswerPolicy::NoAnswer());
  int calls = 0;
  AdvertisingIdFetcher::RequestAdvertisingId([&](const std::string&) { ++calls; });
  Frame();
  // One frame more than an answer needs in the test above.
  Frame();
  EXPECT_EQ(calls, 0);
  std::string got;
  AdvertisingIdFetcher fetcher([&](const std::string& id) { got = id; });
  // Calls the receiver directly: the flag and the error text are dropped, and the id alone goes
  // on.
  fetcher.OnAdvertisingIdReceived("id-1", true, "no error");
  EXPECT_EQ(got, "id-1");
}

}  // namespace
}  // namespace halvornsdk
