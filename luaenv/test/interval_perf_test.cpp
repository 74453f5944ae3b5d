// IntervalPerf: the idle frame-rate throttle under touches, the mouse, list scrolls and switches.
#include <gtest/gtest.h>

#include <map>

#include "app/test/AppFixture.h"
#include "core/Util.h"
#include "luaenv/IntervalPerf.h"
#include "luaenv/LuaModule.h"
#include "luaenv/Probes.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/OnDemandRendering.h"
#include "platform/engine/Physics.h"
#include "platform/ui/ListScrolled.h"
#include "ui/FUIUtils.h"

namespace Halvorn::AppTest {
namespace {

using Engine::Application;
using Engine::Input;


// The throttle is steered by static settings that outlive a test, so SetUp gives each test the
// same start (interval 1, both switches on, 30 frames per second) and TearDown puts the interval
// and switches back. A test sets its own interval first and then calls Throttle().
class IntervalPerfTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    RegisterProbesLua();
    IntervalPerf::RenderFrameInterval = 1;
    IntervalPerf::RenderFrameIntervalEnabled = true;
    IntervalPerf::RenderFrameIntervalGlobalEnabled = true;
    UI::FUIUtils::SetFrameRate(30);
    // Not 0, so that the first test can see the throttle turn it off.
    Engine::QualitySettings::vSyncCount = 1;
    Engine::Physics::autoSimulation = true;
  }
  void TearDown() override {
    IntervalPerf::RenderFrameInterval = 1;
    IntervalPerf::RenderFrameIntervalEnabled = true;
    IntervalPerf::RenderFrameIntervalGlobalEnabled = true;
    Engine::OnDemandRendering::renderFrameInterval = 1;
    AppFixture::TearDown();
  }
  IntervalPerf* Throttle() { return Engine::GameObject::Create("perf")->AddComponent<IntervalPerf>().Get(); }
  // One frame; the target frame rate after it.
  int Frame() {
    Frames(1, 1.0 / 30);
    return Application::targetFrameRate;
  }
};

// The target is the full rate divided by the interval: 30 / 2 = 15 when idle, 30 / 1 under a
// finger. A lifted finger costs one more full-rate frame; a released mouse button does not.
TEST_F(IntervalPerfTest, IdleHalvesTheRateATouchRestoresIt) {
  IntervalPerf::RenderFrameInterval = 2;
  Throttle();
  EXPECT_EQ(Frame(), 15);
  EXPECT_EQ(Engine::QualitySettings::vSyncCount, 0);
  EXPECT_EQ(Engine::OnDemandRendering::renderFrameInterval, 2);
  Input::SetTouch(0, {10, 10});
  EXPECT_EQ(Frame(), 30) << "a finger down: full rate at once";
  EXPECT_EQ(Frame(), 30);
  Input::EndTouch(0);
  EXPECT_EQ(Frame(), 30) << "the frame that reports the lift still has the touch";
  EXPECT_EQ(Frame(), 15);
  Input::SetMouseButton(0, true);
  EXPECT_EQ(Frame(), 30) << "the left mouse button counts as a finger";
  Input::SetMouseButton(0, false);
  EXPECT_EQ(Frame(), 15) << "released: throttled on the next frame";
  Input::SetMouseButton(1, true);
  EXPECT_EQ(Frame(), 15) << "other buttons do not";
  Input::SetMouseButton(1, false);
}

// With 30 as the full rate, interval 3 gives 10 and interval 5 gives 6. Each switch is turned off
// while the other stays on, one from C++ and one from Lua, and either alone must bring back 30 on
// the next frame.
TEST_F(IntervalPerfTest, EitherSwitchOffGivesTheFullRate) {
  IntervalPerf::RenderFrameInterval = 3;
  Throttle();
  EXPECT_EQ(Frame(), 10);
  Util::SenRenderFrameEnabled(false);
  EXPECT_FALSE(IntervalPerf::RenderFrameIntervalEnabled);
  EXPECT_EQ(Frame(), 30);
  Util::SenRenderFrameEnabled(true);
  EXPECT_EQ(Frame(), 10);
  LuaModule::Instance()._luaEnv->DoString("Halvorn.Util.SetRenderFrameGlobalEnabled(false)");
  EXPECT_EQ(Frame(), 30);
  LuaModule::Instance()._luaEnv->DoString(
      "Halvorn.Util.SetRenderFrameGlobalEnabled(true) Halvorn.Util.SetRenderFrameInterval(5)");
  EXPECT_EQ(IntervalPerf::RenderFrameInterval, 5);
  EXPECT_EQ(Frame(), 6);
}

TEST_F(IntervalPerfTest, AListScrollGivesOneFullRateFrame) {
  IntervalPerf::RenderFrameInterval = 2;
  // Compared as a difference, since other subscribers may already be counted.
  const size_t before = UIPackage::ListScrolled::Count();
  IntervalPerf* perf = Throttle();
  EXPECT_EQ(Frame(), 15);
  EXPECT_EQ(UIPackage::ListScrolled::Count(), before + 1) << "subscribed to the UI package's notification";
  UIPackage::ListScrolled::Raise();
  EXPECT_EQ(Frame(), 30);
  EXPECT_EQ(Frame(), 15);
  // A scroll under a finger waits for the first idle frame.
  Input::SetTouch(0, {1, 1});
  EXPECT_EQ(Frame(), 30);
  UIPackage::ListScrolled::Raise();
  EXPECT_EQ(Frame(), 30);
  Input::EndTouch(0);
  EXPECT_EQ(Frame(), 30);
  EXPECT_EQ(Frame(), 30) << "the pending override, consumed on the first idle frame";
  EXPECT_EQ(Frame(), 15);
  UIPackage::ListScrolled::Raise();
  // Called by hand with no frame in between: the first read returns the override 1 and clears it,
  // the second falls back to the set interval 2.
  EXPECT_EQ(perf->TmpRenderFrameInterval(), 1);
  EXPECT_EQ(perf->TmpRenderFrameInterval(), 2) << "read once";
  Engine::Object::Destroy(perf->gameObject());
  // Destroy takes effect at the end of the frame, so the subscription can only be checked after
  // one.
  Frame();
  EXPECT_EQ(UIPackage::ListScrolled::Count(), before) << "unsubscribed when destroyed";
}

TEST_F(IntervalPerfTest, TheTargetIsWrittenOnlyWhenTheIntervalChanges) {
  IntervalPerf::RenderFrameInterval = 2;
  Throttle();
  EXPECT_EQ(Frame(), 15);
  // Changing the full rate does not change the interval, so the target stays at 15. The touch
  // moves the interval from 2 to 1 and the target is computed anew as 60 / 1; back at idle it is
  // 60 / 2 = 30.
  UI::FUIUtils::FrameRate = 60;
  Application::targetFrameRate = 15;
  EXPECT_EQ(Frame(), 15) << "same interval: left alone";
  Input::SetTouch(0, {1, 1});
  EXPECT_EQ(Frame(), 60);
  Input::EndTouch(0);
  // The frame that still reports the lifted touch; its rate is not the one of interest.
  Frame();
  EXPECT_EQ(Frame(), 30);
}

// Intervals 0 and -3 both give the undivided 30. Going back to 2 shows that such a value leaves
// nothing behind: the next frame is at 15 again.
TEST_F(IntervalPerfTest, NoDivisionByAZeroOrNegativeInterval) {
  IntervalPerf::RenderFrameInterval = 0;
  Throttle();
  EXPECT_EQ(Frame(), 30);
  EXPECT_FALSE(Engine::Physics::autoSimulation) << "on-demand interval 0: no automatic simulation";
  IntervalPerf::RenderFrameInterval = -3;
  EXPECT_EQ(Frame(), 30);
  IntervalPerf::RenderFrameInterval = 2;
  EXPECT_EQ(Frame(), 15);
}

// Simulation is switched off by hand while the interval is positive, and one frame has to switch
// it on again, the reverse of the interval 0 case above.
TEST_F(IntervalPerfTest, AutomaticSimulationFollowsTheOnDemandInterval) {
  IntervalPerf::RenderFrameInterval = 2;
  Throttle();
  Engine::Physics::autoSimulation = false;
  Frame();
  EXPECT_TRUE(Engine::Physics::autoSimulation);
}

}  // namespace
}  // namespace Halvorn::AppTest
