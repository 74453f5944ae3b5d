/*
 * Lends out video players and takes them back, creating one when no free player is left. A player
 * moves between two lists: taking it shifts it from free to used and activates its object, while
 * returning it resets, detaches and deactivates it. Settings are restored on creation and on
 * return, so a player taken from the free list needs no further reset.
 */
#include "media/video/VideoPlayerPool.h"

#include <algorithm>

#include "media/video/VideoPlayerHelper.h"
#include "media/video/VideoPlayerSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

// The pool's object is created once and survives scene changes; if the reference is empty, the
// next call builds a new one.
VideoPlayerPool& VideoPlayerPool::Instance() {
  if (!_instance) {
    auto go = Engine::GameObject::Create("VideoPlayerPool");
    Engine::Object::DontDestroyOnLoad(go.Get());
    _instance = go->AddComponent<VideoPlayerPool>();
  }
  return *_instance;
}

// Compares instance ids and skips references whose player has been destroyed.
bool VideoPlayerPool::Holds(const std::vector<Engine::Ref<Video::VideoPlayer>>& list, const Video::VideoPlayer* player) {
  const int64_t id = player->GetInstanceID();
  return std::any_of(list.begin(), list.end(), [&](const auto& p) { return p && p->GetInstanceID() == id; });
}

// Also sweeps out references to destroyed players, so the used list sheds them at each return.
void VideoPlayerPool::Drop(std::vector<Engine::Ref<Video::VideoPlayer>>& list, const Video::VideoPlayer* player) {
  const int64_t id = player->GetInstanceID();
  std::erase_if(list, [&](const auto& p) { return !p || p->GetInstanceID() == id; });
}

Video::VideoPlayer* VideoPlayerPool::GetVideoPlayer() {
  // A pooled player someone destroyed meanwhile is forgotten.
  while (!_videoPlayerPools.empty() && !_videoPlayerPools.back()) _videoPlayerPools.pop_back();
  Video::VideoPlayer* player = nullptr;
  if (_videoPlayerPools.empty()) {
    auto go = Engine::GameObject::Create("VideoPlayer");
    player = go->AddComponent<Video::VideoPlayer>().Get();
    go->AddComponent<VideoPlayerSupport>();
    ResetVideoPlayer(player);
    go->transform()->SetParent(transform(), false);
    go->transform()->SetLocalPosition({0.f, 0.f, 0.f});
    go->transform()->SetLocalRotation(Engine::Quaternion::identity);
    go->transform()->SetLocalScale({1.f, 1.f, 1.f});
  } else {
    player = _videoPlayerPools.back().Get();
    _videoPlayerPools.pop_back();
  }
  _videoPlayerUses.emplace_back(player);
  player->gameObject()->SetActive(true);
  return player;
}

void VideoPlayerPool::ReturnVideoPlayer(Video::VideoPlayer* player) {
  // The check against the free list keeps a player from being stacked twice, which would lend it
  // to two users at once.
  if (!player || player->IsDestroyed() || Holds(_videoPlayerPools, player)) return;
  ResetVideoPlayer(player);
  player->targetTexture.reset();
  player->targetMaterialRenderer = nullptr;
  _videoPlayerPools.emplace_back(player);
  Drop(_videoPlayerUses, player);
  player->gameObject()->SetActive(false);
}

void VideoPlayerPool::ResetVideoPlayer(Video::VideoPlayer* player) {
  if (!player) return;
  player->playOnAwake = true;
  player->isLooping = false;
  player->source = Video::VideoSource::Url;
  player->renderMode = Video::VideoRenderMode::APIOnly;
  player->audioOutputMode = Video::VideoAudioOutputMode::None;
  player->playbackSpeed = 1.f;
  player->waitForFirstFrame = true;
  // Drops the ticket of a download still under way; otherwise it could set its url on the player
  // after the next user has taken it.
  VideoPlayerHelper::CancelLoad(*player);
  player->Stop();
}

void VideoPlayerPool::OnDestroy() {
  _videoPlayerPools.clear();
  _videoPlayerUses.clear();
  // Clears the shared reference only if it names this pool, so destroying another instance leaves
  // the current one in place.
  if (_instance.Get() == this) _instance = nullptr;
}
