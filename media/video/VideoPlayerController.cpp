/*
 * Shows a video player's picture in a raw image and handles the play, previous and next buttons.
 * Update copies the texture each frame, while the buttons act on the player and set the label to
 * what the next press will do. Previous and next move a wrapped index and share PlayClip.
 */
#include "media/video/VideoPlayerController.h"

#include <algorithm>

namespace Halvorn {

// Looked up on first use and kept, so the buttons work even before Start has run.
Video::VideoPlayer* VideoPlayerController::Player() {
  if (!videoPlayer) videoPlayer = GetComponent<Video::VideoPlayer>();
  return videoPlayer.Get();
}

void VideoPlayerController::Start() { rawImage = GetComponent<Engine::RawImage>(); }

void VideoPlayerController::Update() {
  Video::VideoPlayer* player = Player();
  if (player && player->texture() && rawImage) rawImage->texture = player->texture();
}

void VideoPlayerController::OnPlayOrPauseVideo() {
  Video::VideoPlayer* player = Player();
  if (!player) return;
  if (player->isPlaying()) {
    player->Pause();
    text_PlayOrPause = "播放";
  } else {
    player->Play();
    text_PlayOrPause = "暂停";
  }
}

void VideoPlayerController::OnPreVideo() {
  if (videoClips.empty()) return;  // no clip to step to (and nothing to wrap modulo)
  const auto count = static_cast<int32_t>(videoClips.size());
  // From 0 of 3 clips this goes to 2. If the index is 7 because the list has shrunk to 3, min(6,
  // 2) gives 2.
  currentClipIndex = currentClipIndex <= 0 ? count - 1 : std::min(currentClipIndex - 1, count - 1);
  PlayClip();
}

void VideoPlayerController::OnNextVideo() {
  if (videoClips.empty()) return;
  const auto count = static_cast<int32_t>(videoClips.size());
  // Adding count keeps a negative index in range: with 3 clips, -5 gives -4 % 3 = -1, then 2.
  currentClipIndex = ((currentClipIndex + 1) % count + count) % count;
  PlayClip();
}

// Needs a non-empty list and an index inside it; both callers see to that first.
void VideoPlayerController::PlayClip() {
  Video::VideoPlayer* player = Player();
  if (!player) return;
  player->Stop();
  player->source = Video::VideoSource::VideoClip;
  player->clip = videoClips[static_cast<size_t>(currentClipIndex)];
  player->Play();
  text_PlayOrPause = "暂停";
}

}  // namespace Halvorn
