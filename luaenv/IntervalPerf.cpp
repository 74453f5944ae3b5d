/*
 * Each Update picks a divisor for the frame rate from the input state and the static switches, and
 * writes the target rate when that divisor changes. The scroll handler installed in Start feeds it
 * a one-time divisor of 1 through _tmpSetted, and OnDestroy removes the handler.
 */
#include "luaenv/IntervalPerf.h"

#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/OnDemandRendering.h"
#include "platform/engine/Physics.h"
#include "platform/ui/ListScrolled.h"

std::function<void()> IntervalPerf::SubscribeListScrolled(std::function<void()> handler) {
  return UIPackage::ListScrolled::Subscribe(std::move(handler));
}

int32_t IntervalPerf::TmpRenderFrameInterval() {
  if (!_tmpSetted) return RenderFrameInterval;
  _tmpSetted = false;
  return _tmpRenderFrameInterval;
}

void IntervalPerf::Start() {
  Engine::QualitySettings::vSyncCount = 0;
  Engine::OnDemandRendering::renderFrameInterval = RenderFrameInterval;
  // The handler holds a handle and tests it, so a call after the component's destruction does
  // nothing.
  Engine::Ref<IntervalPerf> self(this);
  unsubscribe_ = SubscribeListScrolled([self] {
    if (!self) return;
    self->_tmpRenderFrameInterval = 1;
    self->_tmpSetted = true;
  });
}

void IntervalPerf::Update() {
  const bool idle = RenderFrameIntervalGlobalEnabled && RenderFrameIntervalEnabled && !Engine::Input::GetMouseButton(0) &&
                    Engine::Input::touchCount() == 0;
  // The override is consumed only on an idle frame; during a touch it stays pending.
  int32_t interval = idle ? TmpRenderFrameInterval() : 1;
  if (interval < 1) interval = 1;  // a zero or negative divisor means no throttling
  if (interval != _currentInterval) {
    _currentInterval = interval;
    Engine::Application::targetFrameRate = (FullFrameRate ? FullFrameRate() : 30) / interval;
  }
  Engine::Physics::autoSimulation = Engine::OnDemandRendering::renderFrameInterval > 0;
}

void IntervalPerf::OnDestroy() {
  if (unsubscribe_) unsubscribe_();
  unsubscribe_ = nullptr;
}
