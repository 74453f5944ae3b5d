#pragma once
// Shows the video of the player on its own object on the quad of its mesh renderer: the player
// renders into a render texture it makes (at least 2x2), which a material of the chosen
// background shader shows. It loads `url` (a resource path, used as given) or the player's clip,
// watches the prepare for 10 seconds and logs playback errors with the device model. Main thread.
#include <memory>
#include <set>
#include <string>

#include "media/video/VideoPlayerShowBase.h"
#include "platform/engine/Routine.h"
#include "platform/render/RenderTexture.h"
#include "platform/video/VideoPlayer.h"

class VideoPlayerShow : public VideoPlayerShowBase {
 public:
  VideoPlayerShow();

  static const std::set<std::string>& ProblematicDevices();
  static inline constexpr float kPrepareTimeoutSeconds = 10.f;

  std::string url;
  VideoPlayerMaterialType MaterialType = VideoPlayerMaterialType::GreenBackground;

  // Rebuilds the render texture, mesh and material from the prepared video.
  void Refresh();
  void LoadVideo();
  void StartPrepareTimeout();
  void ReleaseVideoRenderTarget();
  // Stores the centre and rebuilds the mesh for the prepared video; without a video width the
  // mesh is left as it is.
  void SetCenter(Engine::Vector2 center);
  // (Scale, Scale * height / width) of the player's clip; (0, 0) without one of non-zero width. (Hides
  // the shared Size field, which this component does not use.)
  Engine::Vector2 Size();
  static bool IsProblematicDevice();
  static std::shared_ptr<Engine::Mesh> CreateMesh(Engine::Vector2 size, Engine::Vector2 center);
  static std::string BuildLocalFileUrlForEditor(std::string path);
  static std::string BuildStreamingAssetsVideoUrlForEditor(std::string relativePath);

  std::shared_ptr<Engine::RenderTexture> RenderTarget() const { return _videoRenderTarget; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Engine::Routine PrepareTimeout();
  void OnError(Video::VideoPlayer* player, const std::string& message);
  void OnPrepared(Video::VideoPlayer* player);
  void PreparePlayer();
  void StopTimeout();

  Engine::Ref<Video::VideoPlayer> _videoPlayer;
  std::shared_ptr<Engine::Material> _currentMaterial;
  Engine::Coroutine _prepareTimeoutCoroutine;
  std::shared_ptr<Engine::RenderTexture> _videoRenderTarget;
  int onError_ = 0, onPrepared_ = 0, onFrame_ = 0;
};
