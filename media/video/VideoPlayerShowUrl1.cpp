/*
 * Leaves playback to the VideoPlayerSupport beside the pooled player and handles only the quad and
 * the frame texture itself. Play is called once on waking; later disabling and enabling map to
 * Pause and Resume. Support can be null, so its callers test it.
 */
#include "media/video/VideoPlayerShowUrl1.h"

#include "media/video/VideoPlayerPool.h"
#include "media/video/VideoPlayerSupport.h"
#include "platform/engine/GameObject.h"

VideoPlayerSupport* VideoPlayerShowUrl1::Support() const {
  Video::VideoPlayer* player = _videoPlayer.Get();
  return player ? player->GetComponent<VideoPlayerSupport>() : nullptr;
}

void VideoPlayerShowUrl1::Awake() {
  Video::VideoPlayer* player = VideoPlayerPool::Instance().GetVideoPlayer();
  _videoPlayer = player;
  player->sendFrameReadyEvents = true;
  onFrame_ = player->frameReady.Add([this](Video::VideoPlayer* p, int64_t) { ShowTexture(p->texture()); });
  // The quad comes from Size and Scale alone; the video's pixel size plays no part.
  BuildMesh({Size.x * Scale, Size.y * Scale});
  EnsureMaterial(MaterialTypeString, "VideoPlayerShowUrl1");
  if (VideoPlayerSupport* support = Support()) support->Play(url, hasQuality, isLoop);
}

void VideoPlayerShowUrl1::OnEnable() {
  ShowFirstFrameIfAvailable();
  // On the first enabling the state is already Playing after Awake, so Resume does nothing. A
  // video that ended without looping is in Pausing and plays again here.
  if (VideoPlayerSupport* support = Support()) support->Resume(replayOnEnable);
}

void VideoPlayerShowUrl1::OnDisable() {
  if (VideoPlayerSupport* support = Support()) support->Pause();
  ShowTexture(nullptr);
}

void VideoPlayerShowUrl1::OnDestroy() {
  DestroyOwned();
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (!player) return;
  player->frameReady.Remove(onFrame_);
  if (VideoPlayerPool::_instance) VideoPlayerPool::_instance->ReturnVideoPlayer(player);
  _videoPlayer = nullptr;
}
