// Lua surface of the video helper (VideoPlayerHelper, all static). A Lua download completion
// whose environment is gone is skipped; one that raises is logged.
#include "media/video/VideoPlayerHelper.h"
#include "platform/engine/EngineLog.h"
#include "platform/lua/Class.h"
#include "platform/lua/Function.h"
#include "platform/lua/TaskObject.h"

// Exposes the static helper to Lua, mostly by binding its functions directly. Lambdas stand in
// where Lua may pass nil: the mesh is checked before it is dereferenced, and a Lua completion is
// wrapped in a std::function.
void RegisterVideoPlayerHelperLua() {
  using H = VideoPlayerHelper;
  Lua::Class<H>("VideoPlayerHelper")
      .Constructor<>()
      .StaticProperty("ClearTexture", [] { return H::ClearTexture(); })
      .StaticProperty("clearTexture", [] { return H::clearTexture; },
                      [](std::shared_ptr<Engine::Texture2D> t) { H::clearTexture = std::move(t); })
      .StaticMethod("CreateMesh", &H::CreateMesh)
      .StaticMethod("SetMeshTransform",
                    [](const std::shared_ptr<Engine::Mesh>& mesh, Engine::Vector2 size, Engine::Vector2 center) {
                      // SetMeshTransform takes a reference, so an empty pointer has to be turned
                      // away here.
                      if (!mesh) throw std::invalid_argument("SetMeshTransform: mesh is nil");
                      H::SetMeshTransform(*mesh, size, center);
                    })
      .StaticMethod("GetVideoQuality", &H::GetVideoQuality)
      .StaticMethod("SetVideoQuality", &H::SetVideoQuality)
      .StaticMethod("GetVideoExtension", &H::GetVideoExtension)
      .StaticMethod("LoadVideo_Url", &H::LoadVideo_Url)
      .StaticMethod("DownloadDynamicFile", [](const std::string& url, std::optional<Lua::Function> completion) {
        // Stays empty when Lua passes no completion or nil, and the helper then skips the call.
        std::function<void()> done;
        if (completion && !completion->IsNil()) {
          // The wrapper owns the Lua function until the download ends, and tests the environment
          // at that moment, not when the download is requested. Since an exception is caught
          // inside it, a failing completion does not change the task's answer: the file arrived,
          // so it is still true.
          done = [fn = std::move(*completion), url] {
            if (!fn.IsAlive()) return;
            try {
              fn.Call<void>();
            } catch (const std::exception& e) {
              Engine::EngineLog::LogError("VideoPlayerHelper: download completion failed for " + url + ": " + e.what());
            }
          };
        }
        return H::DownloadDynamicFile(url, std::move(done));
      });
}
