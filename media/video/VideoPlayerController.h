#pragma once
// A small test panel that steps through a list of clips on the player of its object and shows the
// player's picture in a raw image. The buttons of the panel call OnPlayOrPauseVideo, OnPreVideo
// and OnNextVideo; the label's text says what the play button does next. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/render/RawImage.h"
#include "platform/video/VideoPlayer.h"

namespace Halvorn {

class VideoPlayerController : public Engine::Component {
 public:
  Engine::Ref<Video::VideoPlayer> videoPlayer;
  Engine::Ref<Engine::RawImage> rawImage;
  int32_t currentClipIndex = 0;
  // The play button's label.
  std::string text_PlayOrPause;
  // The scene objects of the three buttons.
  Engine::Ref<Engine::GameObject> button_PlayOrPause, button_Pre, button_Next;
  std::vector<std::shared_ptr<Video::VideoClip>> videoClips;

  void OnPlayOrPauseVideo();
  // The previous clip, wrapping from the first to the last; the next one, modulo the count. With
  // no clips nothing changes.
  void OnPreVideo();
  void OnNextVideo();

 protected:
  void Start() override;
  void Update() override;

 private:
  Video::VideoPlayer* Player();
  void PlayClip();
};

// Installs the Lua surface of the panel; once per process.
void RegisterVideoPlayerControllerLua();

}  // namespace Halvorn
