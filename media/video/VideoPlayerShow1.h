#pragma once
// A quad showing a pooled player: each ready frame puts the player's texture on the renderer's
// material. It loads `url` (without quality) when created, sizes the quad from the video's pixel
// size once prepared, pauses when disabled and gives the player back when destroyed. A player
// component on its own object is switched off. Main thread.
#include <string>

#include "media/video/VideoPlayerShowBase.h"
#include "platform/video/VideoPlayer.h"

class VideoPlayerShow1 : public VideoPlayerShowBase {
 public:
  VideoPlayerShow1();

  std::string url;
  VideoPlayerMaterialType MaterialType = VideoPlayerMaterialType::GreenBackground;
  Video::VideoPlayer* Player() const { return _videoPlayer.Get(); }

  // The player overrides its renderer's material texture itself (no caller in the app).
  void Refresh();
  // Development aid: the video under the project's data folder "Video/".
  void LoadVideo_Editor();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Engine::Ref<Video::VideoPlayer> _videoPlayer;
  int onPrepared_ = 0, onFrame_ = 0;
};
