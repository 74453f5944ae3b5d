/*
 * Plays a video on a mesh by way of a render texture. Awake picks the source and starts the
 * prepare; once the player reports it is prepared, Refresh makes the texture, sizes the quad to
 * the video's proportions and puts the texture on a material. The renderer is hidden on enable and
 * appears with the first frame. A timeout routine watches the prepare, and a ticket from
 * VideoPlayerHelper guards a download that finishes late. The event handlers capture this object,
 * so OnDestroy has to remove them.
 */
#include "media/video/VideoPlayerShow.h"

#include <algorithm>
#include <fmt/format.h>

#include "core/SafePath.h"
#include "media/video/VideoPlayerHelper.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Shader.h"
#include "resources/ResourcePath.h"

using Engine::EngineLog;

VideoPlayerShow::VideoPlayerShow() {
  Scale = 10.f;
  MaterialTypeString.clear();  // this one chooses by MaterialType
}

// Device models are matched exactly, case included. A match adds a warning to the error log and
// does not alter playback.
const std::set<std::string>& VideoPlayerShow::ProblematicDevices() {
  static const std::set<std::string> devices = {
      "SM-G991B", "SM-G970F", "SM-S356V", "SM-A166U", "SM-G998B", "SM-S156V",
      "SM-S936U", "Pixel 7 Pro", "Pixel 8 Pro", "Pixel 8", "RMX3760", "RMX3834",
      "RMX3930", "HOTWAV Cyber 13 Pro", "Teclast P50", "poco x7", "JOYAR 100011886A", "Nothing A142P"};
  return devices;
}

bool VideoPlayerShow::IsProblematicDevice() { return ProblematicDevices().count(Engine::SystemInfo::deviceModel) > 0; }

std::shared_ptr<Engine::Mesh> VideoPlayerShow::CreateMesh(Engine::Vector2 size, Engine::Vector2 center) {
  return VideoPlayerHelper::CreateMesh(size, center);
}

// A non-empty url wins over a clip already set on the player. With neither, Refresh runs directly,
// and without a video width it stops at a warning.
void VideoPlayerShow::Awake() {
  _videoPlayer = GetComponent<Video::VideoPlayer>();
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (player) {
    // Subscribed before any load starts, so an error during the prepare is reported. The returned
    // id is kept for removal in OnDestroy.
    onError_ = player->errorReceived.Add([this](Video::VideoPlayer* p, const std::string& m) { OnError(p, m); });
    player->isLooping = true;
    player->playOnAwake = false;
  }
  if (!url.empty() && player) {
    player->source = Video::VideoSource::Url;
    player->clip.reset();
    // Added before LoadVideo, because a local file starts preparing inside that call.
    onPrepared_ = player->prepareCompleted.Add([this](Video::VideoPlayer* p) { OnPrepared(p); });
    LoadVideo();
  } else if (player && player->source == Video::VideoSource::VideoClip && player->clip) {
    onPrepared_ = player->prepareCompleted.Add([this](Video::VideoPlayer* p) { OnPrepared(p); });
    StartPrepareTimeout();
    player->Prepare();
  } else {
    Refresh();
  }
}

void VideoPlayerShow::PreparePlayer() {
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (!player) return;
  player->Prepare();
  StartPrepareTimeout();
}

// Uses a local file at once, or downloads a dynamic one first. Both routes end in PreparePlayer,
// so the timeout covers the prepare and not the download.
void VideoPlayerShow::LoadVideo() {
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (!player) {
    EngineLog::LogError("VideoPlayerShow: VideoPlayer component is null!");
    return;
  }
  VideoPlayerHelper::CancelLoad(*player);  // this load supersedes one still downloading
  if (const std::string problem = Halvorn::SafePath::Problem(url); !problem.empty()) {
    EngineLog::LogError("VideoPlayerShow: refused path \"" + url + "\": " + problem);
    return;
  }
  const Halvorn::ResourcePath path(url, false);
  if (auto file = path.CurrentPath()) {
    EngineLog::Log("=================path.CurrentPath:" + *file);
    player->url = *file;
    PreparePlayer();
  } else if (path.IsDynamic()) {
    const std::string location = path.UnsafePathInDocument();
    EngineLog::Log("=================url:" + url);
    EngineLog::Log("=================dynamicPath:" + location);
    const uint64_t ticket = VideoPlayerHelper::BeginLoad(*player);
    // The lambda captures nothing and takes its values as parameters. A coroutine copies its
    // parameters into its frame, while captures would die with this temporary lambda at the first
    // suspension.
    [](Engine::Ref<VideoPlayerShow> self, std::string url, std::string location, uint64_t ticket) -> Engine::Task<void> {
      const auto result = co_await VideoPlayerHelper::FetchDynamicFile(url);
      if (!result.exception.empty()) {
        EngineLog::LogError("VideoPlayerShow: 下载异常: " + url + ", Error: " + result.exception);
      } else if (!result.ok) {
        EngineLog::LogError("VideoPlayerShow: 下载失败: " + url);
      } else if (self && self->_videoPlayer && VideoPlayerHelper::FinishLoad(*self->_videoPlayer, ticket)) {
        self->_videoPlayer->url = location;
        self->PreparePlayer();
      }
    }(Engine::Ref<VideoPlayerShow>(this), url, location, ticket).Forget();
  } else {
    EngineLog::LogWarning("VideoPlayerShow: Cannot load video, url: " + url);
  }
}

void VideoPlayerShow::StopTimeout() {
  if (_prepareTimeoutCoroutine) StopCoroutine(_prepareTimeoutCoroutine);
  _prepareTimeoutCoroutine = {};
}

// Restarts the watch, so at most one timeout is pending and a new prepare gets the full ten
// seconds.
void VideoPlayerShow::StartPrepareTimeout() {
  StopTimeout();
  if (!gameObject()->activeInHierarchy()) return;  // routines need an active object
  _prepareTimeoutCoroutine = StartCoroutine(PrepareTimeout());
}

Engine::Routine VideoPlayerShow::PrepareTimeout() {
  co_yield Engine::WaitForSeconds(kPrepareTimeoutSeconds);
  // Fetched after the wait, since the player may have been destroyed in the meantime.
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (player && !player->isPrepared()) {
    EngineLog::LogError("VideoPlayerShow: Video prepare timeout on device " + Engine::SystemInfo::deviceModel +
                        ", url: " + url);
    // The timeout is only reported. The player goes on preparing, and if it finishes later
    // OnPrepared still builds the picture.
    OnError(player, "Prepare timeout");
  }
  // The routine is at its end, so the handle is cleared and StopTimeout has nothing left to stop.
  _prepareTimeoutCoroutine = {};
}

void VideoPlayerShow::OnPrepared(Video::VideoPlayer*) {
  StopTimeout();
  Refresh();
}

void VideoPlayerShow::OnError(Video::VideoPlayer*, const std::string& message) {
  EngineLog::LogError("VideoPlayerShow Error on device " + Engine::SystemInfo::deviceModel + ": " + message +
                      ", url: " + url);
  if (IsProblematicDevice())
    EngineLog::LogWarning("VideoPlayerShow: Problematic device detected, consider using fallback solution");
}

// Detaches the texture from the player before releasing it, but only if the player still renders
// into this one; a target set by someone else stays.
void VideoPlayerShow::ReleaseVideoRenderTarget() {
  if (!_videoRenderTarget) return;
  if (Video::VideoPlayer* player = _videoPlayer.Get(); player && player->targetTexture == _videoRenderTarget)
    player->targetTexture.reset();
  _videoRenderTarget->Release();
  _videoRenderTarget.reset();
}

// Can be called repeatedly: each run with a valid video replaces the previous texture and the
// material made here. The checks come first, so a call without the needed components or a video
// width keeps the existing picture.
void VideoPlayerShow::Refresh() {
  if (!_videoPlayer) _videoPlayer = GetComponent<Video::VideoPlayer>();
  Video::VideoPlayer* player = _videoPlayer.Get();
  Engine::MeshRenderer* renderer = Renderer();
  if (!player || !renderer || !Filter()) {
    EngineLog::LogError("VideoPlayerShow: Required components are missing!");
    return;
  }
  player->isLooping = true;
  renderer->shadowCastingMode = Engine::ShadowCastingMode::Off;
  renderer->reflectionProbeUsage = Engine::ReflectionProbeUsage::Off;
  renderer->receiveShadows = false;
  const uint32_t w = player->width(), h = player->height();
  // The width is the divisor for the quad's height below, so zero has to stop here.
  if (w == 0) {
    EngineLog::LogWarning(fmt::format("VideoPlayerShow: Invalid video dimensions: {0}x{1}", w, h));
    return;
  }
  ReleaseVideoRenderTarget();
  // Each side is raised to at least 2, so a 1x1 video gets a 2x2 texture. The quad below still
  // uses the video's real proportions.
  _videoRenderTarget = std::make_shared<Engine::RenderTexture>(std::max<int>(static_cast<int>(w), 2),
                                                               std::max<int>(static_cast<int>(h), 2), 0,
                                                               Engine::RenderTextureFormat::ARGB32);
  _videoRenderTarget->name = "VideoPlayerShow_RT";
  _videoRenderTarget->useMipMap = false;
  _videoRenderTarget->Create();
  player->renderMode = Video::VideoRenderMode::RenderTexture;
  player->targetTexture = _videoRenderTarget;
  // The width is always Scale and the height follows the video: Scale 10 with 1920x1080 gives 10
  // by 5.625.
  BuildMesh({Scale, Scale * static_cast<float>(h) / static_cast<float>(w)});
  if (MaterialType != VideoPlayerMaterialType::Custom) {
    // Takes the material off the renderer only if it is the one made here, so a material assigned
    // from outside is not cleared.
    if (_currentMaterial && renderer->sharedMaterial == _currentMaterial) renderer->sharedMaterial.reset();
    _currentMaterial.reset();
    const std::string& name = MaterialName(MaterialType);
    if (!Engine::Shader::Find(name)) {
      EngineLog::LogError("VideoPlayerShow: Shader not found: " + name);
      // Without a shader nothing would show the texture, so it is detached and released again.
      ReleaseVideoRenderTarget();
      return;
    }
    _currentMaterial = std::make_shared<Engine::Material>(name);
    _currentMaterial->SetTexture("_MainTex", _videoRenderTarget);
    renderer->sharedMaterial = _currentMaterial;
  } else if (renderer->sharedMaterial) {
    // The renderer's own material is reused and just gets the new texture. After the fallback
    // below, a later Refresh comes through here too, as long as the renderer still has that
    // material.
    renderer->sharedMaterial->SetTexture("_MainTex", _videoRenderTarget);
  } else {
    // Custom wants the renderer's own material; without one the default background serves.
    EngineLog::LogWarning("VideoPlayerShow: no custom material on the renderer, using the default background");
    _currentMaterial = std::make_shared<Engine::Material>(MaterialName(VideoPlayerMaterialType::GreenBackground));
    _currentMaterial->SetTexture("_MainTex", _videoRenderTarget);
    renderer->sharedMaterial = _currentMaterial;
  }
}

void VideoPlayerShow::SetCenter(Engine::Vector2 center) {
  Center = center;
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (!player || player->width() == 0) return;  // no video size yet: nothing to divide by
  BuildMesh({Scale, Scale * static_cast<float>(player->height()) / static_cast<float>(player->width())});
}

Engine::Vector2 VideoPlayerShow::Size() {
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (!player || player->width() == 0) return {0.f, 0.f};
  // The casts come before the division: as integers, 1080 / 1920 would be 0 and the quad would
  // have no height.
  return {Scale, Scale * static_cast<float>(player->height()) / static_cast<float>(player->width())};
}

// Hides the mesh until a frame arrives, so an empty or outdated texture is not shown while
// playback starts.
void VideoPlayerShow::OnEnable() {
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (Engine::MeshRenderer* renderer = Renderer()) renderer->SetEnabled(false);
  if (!player) return;
  player->sendFrameReadyEvents = true;
  // Removes the earlier handler first, so enabling twice in a row does not leave two registered.
  player->frameReady.Remove(onFrame_);
  // Runs for every reported frame; after the first one it just sets the same state again.
  onFrame_ = player->frameReady.Add([this](Video::VideoPlayer*, int64_t) {
    if (Engine::MeshRenderer* renderer = Renderer()) renderer->SetEnabled(true);
  });
  player->Play();
}

// Pauses instead of stopping, so enabling again can continue from the same place. The frame
// handler goes too, so a late frame cannot show the renderer.
void VideoPlayerShow::OnDisable() {
  Video::VideoPlayer* player = _videoPlayer.Get();
  if (!player) return;
  player->frameReady.Remove(onFrame_);
  onFrame_ = 0;
  player->Pause();
}

// The timeout and the handlers go first, because they use this object. The material is then taken
// off the renderer if it was made here, and the render texture is released after the player has
// stopped.
void VideoPlayerShow::OnDestroy() {
  StopTimeout();
  if (Video::VideoPlayer* player = _videoPlayer.Get()) {
    player->Stop();
    player->errorReceived.Remove(onError_);
    player->prepareCompleted.Remove(onPrepared_);
    player->frameReady.Remove(onFrame_);
  }
  if (Engine::MeshRenderer* renderer = Renderer(); renderer && _currentMaterial && renderer->sharedMaterial == _currentMaterial)
    renderer->sharedMaterial.reset();
  _currentMaterial.reset();
  ReleaseVideoRenderTarget();
  DestroyOwned();
}

std::string VideoPlayerShow::BuildLocalFileUrlForEditor(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.find("://") == std::string::npos) path = "file://" + path;
  return path;
}

std::string VideoPlayerShow::BuildStreamingAssetsVideoUrlForEditor(std::string relativePath) {
  std::replace(relativePath.begin(), relativePath.end(), '\\', '/');
  const size_t first = relativePath.find_first_not_of('/');
  relativePath = first == std::string::npos ? "" : relativePath.substr(first);
  std::string base = Engine::Application::streamingAssetsPath;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return BuildLocalFileUrlForEditor(base + "/" + relativePath);
}
