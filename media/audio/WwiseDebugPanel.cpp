/*
 * Connects each panel control to a call on the shared WwiseManager. Start attaches the listeners,
 * Init copies the manager's volumes and mutes into the controls, and from then on a click or a
 * changed value goes straight to the manager. Text fields and the loop and reduce toggles have no
 * listeners; their values are read when a button is clicked.
 */
#include "media/audio/WwiseDebugPanel.h"

#include "media/audio/WwiseManager.h"

namespace Halvorn {

namespace {
WwiseManager& M() { return WwiseManager::Instance(); }
}  // namespace

WwiseDebugPanel::WwiseDebugPanel() {
  Instance = this;
  // A slider's range ends at 1 by default and Set clamps to it, so without this a volume of 80
  // would show, and be written back, as 1.
  SEVol.maxValue = 100.f;
  BgmVol.maxValue = 100.f;
  LoopSE.isOn = false;
  ReduceBgm.isOn = false;
}

WwiseDebugPanel::~WwiseDebugPanel() {
  // Leaves the pointer alone if a later panel has replaced this one.
  if (Instance == this) Instance = nullptr;
}

void WwiseDebugPanel::Start() {
  // The listener copies the handler pointer, so it stays valid after this local helper is gone. It
  // also holds `this`, which is sound because the buttons are members and go with the panel.
  // Listeners are appended, so running Start twice would make each click act twice.
  auto wire = [this](PanelButton& button, void (WwiseDebugPanel::*handler)()) {
    button.onClick.push_back([this, handler] { (this->*handler)(); });
  };
  wire(PlaySE, &WwiseDebugPanel::onPlaySE);
  wire(PlayBgm, &WwiseDebugPanel::onPlayBgm);
  wire(ChangeSwitch, &WwiseDebugPanel::onChangeSwitch);
  wire(ChangeState, &WwiseDebugPanel::onChangeState);
  wire(LoadBank, &WwiseDebugPanel::onLoadBank);
  wire(UnloadBank, &WwiseDebugPanel::onUnloadBank);
  wire(SendEventToSE, &WwiseDebugPanel::onSendEventToSE);
  wire(SendEventToMusic, &WwiseDebugPanel::onSendEventToMusic);
  wire(StopBgm, &WwiseDebugPanel::onStopBgm);
  wire(StopSE, &WwiseDebugPanel::onStopSE);
  wire(StopAll, &WwiseDebugPanel::onStopAll);
  wire(PauseBgm, &WwiseDebugPanel::onPauseBgm);
  wire(ResumeBgm, &WwiseDebugPanel::onResumeBgm);
  wire(DebugOutput, &WwiseDebugPanel::onDebugOutput);
  wire(DebugBank, &WwiseDebugPanel::onDebugBank);
  MuteSE.onValueChanged.push_back([this](bool v) { OnMuteSE(v); });
  MuteBgm.onValueChanged.push_back([this](bool v) { onMuteBgm(v); });
  SEVol.onValueChanged.push_back([this](float v) { OnSEVolChanged(v); });
  BgmVol.onValueChanged.push_back([this](float v) { OnBgmVolChanged(v); });
}

// Set notifies listeners, so after Start each value read here is also written back to the manager.
// A volume within 0 to 100 returns unchanged; one outside comes back clamped, 120 as 100.
void WwiseDebugPanel::Init() {
  SEVol.Set(M().SoundVolume());
  BgmVol.Set(M().MusicVolume());
  MuteSE.Set(M().SEMute());
  MuteBgm.Set(M().MusicMute());
}

// Plays with order 1; looping and music reduction follow the toggles as they stand at the click.
void WwiseDebugPanel::onPlaySE() { M().PlaySESound(SEEventName.text, 1, true, LoopSE.isOn, ReduceBgm.isOn); }
void WwiseDebugPanel::onPlayBgm() { M().PlayMusic(BgmEventName.text); }
void WwiseDebugPanel::onChangeSwitch() { M().SetSwitch(GroupName.text, SwitchName.text); }
// Shares both text fields with onChangeSwitch, so SwitchName holds the state's name here.
void WwiseDebugPanel::onChangeState() { M().SetState(GroupName.text, SwitchName.text); }
void WwiseDebugPanel::onLoadBank() { M().Loader().LoadBank(BankName.text); }
void WwiseDebugPanel::onUnloadBank() { M().Loader().UnloadBank(BankName.text); }
// Posts the typed event as it is; this and the next handler differ only in the listener object
// that receives it.
void WwiseDebugPanel::onSendEventToSE() { M().PostEvent(EventName.text, M().ListenerSE()); }
void WwiseDebugPanel::onSendEventToMusic() { M().PostEvent(EventName.text, M().ListenerMusic()); }
void WwiseDebugPanel::onStopBgm() { M().StopMusic(); }
void WwiseDebugPanel::onStopSE() { M().StopSESound(); }
void WwiseDebugPanel::onStopAll() { M().StopAll(); }
void WwiseDebugPanel::onPauseBgm() { M().PauseMusic(); }
void WwiseDebugPanel::onResumeBgm() { M().ResumeMusic(); }
void WwiseDebugPanel::onDebugOutput() { M().Loader().DisplayInfos(); }
void WwiseDebugPanel::onDebugBank() { M().Loader().DisplayBanks(); }
// The mute and volume handlers below run for Init's Set calls as well as for a user's change.
void WwiseDebugPanel::OnMuteSE(bool selected) { M().SEMute(selected); }
void WwiseDebugPanel::onMuteBgm(bool selected) { M().MusicMute(selected); }
void WwiseDebugPanel::OnSEVolChanged(float value) { M().SoundVolume(value); }
void WwiseDebugPanel::OnBgmVolChanged(float value) { M().MusicVolume(value); }

}  // namespace Halvorn
