#pragma once
// A developer's panel that drives the audio-middleware manager by hand: effects and music by
// event name, switches and states, banks, raw events on either listener, stop, pause, resume,
// mute, volumes, and listings of the soundbank information and the loaded banks. It holds no
// audio state; its controls are set in the scene and wired when it starts.
#include "media/audio/PanelControls.h"
#include "platform/engine/Component.h"

namespace Halvorn {

class WwiseDebugPanel : public Engine::Component {
 public:
  static inline WwiseDebugPanel* Instance = nullptr;

  WwiseDebugPanel();
  ~WwiseDebugPanel() override;

  PanelButton PlaySE, PlayBgm, ChangeSwitch, ChangeState, LoadBank, UnloadBank, SendEventToMusic, SendEventToSE,
      StopBgm, StopSE, StopAll, PauseBgm, ResumeBgm, DebugOutput, DebugBank;
  PanelInput SEEventName, BgmEventName, GroupName, SwitchName, BankName, EventName;
  PanelToggle MuteSE, MuteBgm, LoopSE, ReduceBgm;
  PanelSlider SEVol, BgmVol;

  // Shows the manager's current volumes and mute flags.
  void Init();

  void onPlaySE();
  void onPlayBgm();
  void onChangeSwitch();
  void onChangeState();
  void onLoadBank();
  void onUnloadBank();
  void onSendEventToSE();
  void onSendEventToMusic();
  void onStopBgm();
  void onStopSE();
  void onStopAll();
  void onPauseBgm();
  void onResumeBgm();
  void onDebugOutput();
  void onDebugBank();
  void OnMuteSE(bool selected);
  void onMuteBgm(bool selected);
  void OnSEVolChanged(float value);
  void OnBgmVolChanged(float value);

 protected:
  void Start() override;
};

}  // namespace Halvorn
