/*
 * Shows the texture of the player on its own object by polling it in Update instead of subscribing
 * to frame events. Awake finds the player and builds the quad from Size and Scale, and OnEnable
 * puts up the first picture until frames arrive. The prepared_ flag delays the switch to video by
 * one update after each enabling.
 */
#include "media/video/VideoPlayerShowClip.h"

#include "media/video/VideoFrameCapture.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"

void VideoPlayerShowClip::Awake() {
  _videoPlayer = GetComponent<Video::VideoPlayer>();
  BuildMesh({Size.x * Scale, Size.y * Scale});
  EnsureMaterial(MaterialTypeString, Who());
  // APIOnly leaves the picture in the player's own texture, which Update then hands to the
  // material.
  if (Video::VideoPlayer* player = _videoPlayer.Get()) player->renderMode = Video::VideoRenderMode::APIOnly;
}

void VideoPlayerShowClip::OnEnable() {
  prepared_ = false;
  ShowFirstFrameIfAvailable();
}

void VideoPlayerShowClip::Update() {
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (!player || !player->isPrepared()) return;
  // The first update that finds the player prepared only sets the flag, so the first-frame picture
  // stays up for one more update.
  if (!prepared_) {
    prepared_ = true;
    return;
  }
  ShowTexture(player->texture());
}

void VideoPlayerShowClip::OnDestroy() {
  if (Video::VideoPlayer* player = _videoPlayer.Get()) player->Stop();
  DestroyOwned();
}

void VideoPlayerShowClip::SaveFirstFrameTexture() {
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (!player || !player->texture()) {
    Engine::EngineLog::LogError("_videoPlayer or its texture is null, cannot capture first frame.");
    return;
  }
  player->SetFrame(0);
  player->Pause();
  std::string error;
  if (!VideoFrameCapture::SaveJpeg(*player->texture(), VideoFrameCapture::kFolder + "/FirstFrameTexture.jpg", error))
    Engine::EngineLog::LogError(Who() + ": SaveFirstFrameTexture: " + error);
}
