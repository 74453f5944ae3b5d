#pragma once
// Frame-rate throttle: while nobody touches the screen the target frame rate is the UI's full
// rate divided by RenderFrameInterval; a finger or the left mouse button down, a UI list that
// scrolled (for one frame), or either switch off brings back the full rate. The statics are set
// from Lua (Util's forwarding switches) and by the city camera's glide. Main thread only.
#include <cstdint>
#include <functional>

#include "platform/engine/Component.h"

class IntervalPerf : public Engine::Component {
 public:
  static inline int32_t RenderFrameInterval = 1;
  static inline bool RenderFrameIntervalEnabled = true;
  static inline bool RenderFrameIntervalGlobalEnabled = true;

  // Subscribes to the UI package's global list-scrolled notification (UIPackage::ListScrolled)
  // for the component's life; what it returns removes the subscription.
  static std::function<void()> SubscribeListScrolled(std::function<void()> handler);
  // The full frame rate that the throttle divides; the UI layer above owns it (30 when unset).
  static inline std::function<int32_t()> FullFrameRate;

  // The pending one-frame override (consumed), else RenderFrameInterval.
  int32_t TmpRenderFrameInterval();

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  int32_t _tmpRenderFrameInterval = 1;
  bool _tmpSetted = false;
  int32_t _currentInterval = 1;
  std::function<void()> unsubscribe_;
};
