#pragma once
// The audio facade the app spine drives. Until the audio subsystem is built it only counts the
// calls it receives.
namespace Halvorn {

class AudioManager {
 public:
  static AudioManager* audioManager;  // the instance the framework calls

  void Init() { ++initCount; }
  void Reload() { ++reloadCount; }
  void CleanAudios() { ++cleanCount; }

  int initCount = 0;
  int reloadCount = 0;
  int cleanCount = 0;
};

}  // namespace Halvorn
