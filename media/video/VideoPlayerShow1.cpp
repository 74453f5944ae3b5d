/*
 * Connects a pooled player to a quad through two event handlers: one passes the texture of a ready
 * frame to the material, the other sizes the quad and starts playback once the video is prepared.
 * Preparing and enabling can come in either order, so both the prepare handler and OnEnable can
 * start the player. The handlers capture this object and must be removed before the player goes
 * back to the pool.
 */
#include "media/video/VideoPlayerShow1.h"

#include "media/video/VideoPlayerHelper.h"
#include "media/video/VideoPlayerPool.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Shader.h"

VideoPlayerShow1::VideoPlayerShow1() {
  Scale = 10.f;
  MaterialTypeString.clear();  // chosen by MaterialType
}

void VideoPlayerShow1::Awake() {
  if (auto* own = GetComponent<Video::VideoPlayer>()) own->SetEnabled(false);
  Video::VideoPlayer* player = VideoPlayerPool::Instance().GetVideoPlayer();
  _videoPlayer = player;
  // Without this flag the player raises no frameReady events and the quad would stay on its first
  // picture.
  player->sendFrameReadyEvents = true;
  onFrame_ = player->frameReady.Add([this](Video::VideoPlayer* p, int64_t) { ShowTexture(p->texture()); });
  onPrepared_ = player->prepareCompleted.Add([this](Video::VideoPlayer* p) {
    BuildMesh({static_cast<float>(p->width()), static_cast<float>(p->height())});
    // A video that finishes preparing while the component is disabled stays unstarted; OnEnable
    // then finds it prepared and plays it.
    if (isActiveAndEnabled() && !p->isPlaying()) p->Play();
  });
  EnsureMaterial(MaterialName(MaterialType), "VideoPlayerShow1");
  // Loading comes last, so both handlers and the material are in place before the player can
  // report anything.
  if (!url.empty()) VideoPlayerHelper::LoadVideo_Url(player, url, false);
}

void VideoPlayerShow1::OnEnable() {
  ShowFirstFrameIfAvailable();
  if (Video::VideoPlayer* player = _videoPlayer.Get(); player && player->isPrepared()) player->Play();
}

void VideoPlayerShow1::OnDisable() {
  if (Video::VideoPlayer* player = _videoPlayer.Get()) player->Pause();
  ShowTexture(nullptr);
}

void VideoPlayerShow1::OnDestroy() {
  DestroyOwned();
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (!player) return;
  player->prepareCompleted.Remove(onPrepared_);
  player->frameReady.Remove(onFrame_);
  // The pool pointer is tested directly, so with no pool left at shutdown the player is simply let
  // go.
  if (VideoPlayerPool::_instance) VideoPlayerPool::_instance->ReturnVideoPlayer(player);
  _videoPlayer = nullptr;
}

void VideoPlayerShow1::Refresh() {
  Video::VideoPlayer* player = _videoPlayer.Get();
  Engine::MeshRenderer* renderer = Renderer();
  if (!player || !renderer || !Filter()) {
    Engine::EngineLog::LogError("VideoPlayerShow: Required components are missing!");
    return;
  }
  player->renderMode = Video::VideoRenderMode::MaterialOverride;
  player->targetMaterialRenderer = renderer;
  renderer->shadowCastingMode = Engine::ShadowCastingMode::Off;
  renderer->reflectionProbeUsage = Engine::ReflectionProbeUsage::Off;
  renderer->receiveShadows = false;
  const uint32_t w = player->width(), h = player->height();
  // Width is Scale and height follows the aspect ratio: with Scale 10, a 64x32 video gives 10 by
  // 5. A width of 0, before the size is known, gives a 10 by 10 square instead of a division by
  // zero.
  BuildMesh({Scale, w == 0 ? Scale : Scale * static_cast<float>(h) / static_cast<float>(w)});
  if (MaterialType == VideoPlayerMaterialType::Custom) return;
  const std::string& name = MaterialName(MaterialType);
  if (!Engine::Shader::Find(name)) {
    Engine::EngineLog::LogError("VideoPlayerShow: Shader not found: " + name);
    return;
  }
  if (renderer->sharedMaterial == _material) renderer->sharedMaterial.reset();
  _material = std::make_shared<Engine::Material>(name);
  renderer->sharedMaterial = _material;
}

void VideoPlayerShow1::LoadVideo_Editor() {
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (!player) return;
  player->url = Engine::Application::dataPath + "/Video/" + url;
  player->Play();
}
