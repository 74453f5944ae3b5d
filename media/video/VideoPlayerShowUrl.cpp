/*
 * Adds loading by url and a stall watch to the clip display. Update replaces the inherited one: it
 * notes when the frame number last moved and restarts the player if that is too long ago,
 * otherwise it shows the texture.
 */
#include "media/video/VideoPlayerShowUrl.h"

#include "media/video/VideoPlayerHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/Time.h"

void VideoPlayerShowUrl::Awake() {
  // The base call comes first because it sets _videoPlayer.
  VideoPlayerShowClip::Awake();
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (player && !url.empty() && player->source == Video::VideoSource::Url)
    VideoPlayerHelper::LoadVideo_Url(player, url, false);
}

void VideoPlayerShowUrl::Update() {
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (!player || !player->isPrepared()) return;
  if (!prepared_ || !player->isPlaying()) {
    // While the player is paused, -1 is kept so that the first playing update sees a changed frame
    // and starts the stall time afresh.
    currentFrame = -1;
    prepared_ = true;
    return;
  }
  const double now = Engine::Time::timeAsDouble;  // the player's own clock: time scale 0 is no stall
  if (player->frame() != currentFrame) {
    currentFrame = player->frame();
    delayTime = now;
  }
  // If the frame last moved at 5.0, an update at 6.0 still waits and one at 6.25 restarts. At time
  // scale 0.5 that limit takes two real seconds.
  if (now - delayTime > kStallSeconds) {
    player->Stop();
    player->Play();
    prepared_ = false;
  } else {
    ShowTexture(player->texture());
  }
}

void VideoPlayerShowUrl::LoadVideo_Editor() {
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (!player) return;
  player->url = Engine::Application::dataPath + "/Video1/" + url;
  player->Play();
}
