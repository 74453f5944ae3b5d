#pragma once
// What every video component needs: the quad mesh videos are drawn on, a 1x1 transparent texture
// shown before the first frame, the video-quality choice kept in the preference store
// ("video_quality"), and the resolution of a video's resource path to a file, fetching videos that
// are downloaded on demand. Static; main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/engine/Task.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/Vector2.h"
#include "platform/render/Mesh.h"
#include "platform/video/VideoPlayer.h"

class VideoPlayerHelper {
 public:
  // Made by the first ClearTexture; Lua may replace it.
  static inline std::shared_ptr<Engine::Texture2D> clearTexture;
  static std::shared_ptr<Engine::Texture2D> ClearTexture();

  // A quad of `size` whose origin sits at `center` (fractions of the size; (0.5, 0.5) the middle).
  static std::shared_ptr<Engine::Mesh> CreateMesh(Engine::Vector2 size, Engine::Vector2 center);
  // Moves the quad's four vertices to a new size and center; triangles and texture coordinates stay.
  static void SetMeshTransform(Engine::Mesh& mesh, Engine::Vector2 size, Engine::Vector2 center);

  static std::string GetVideoQuality();
  // Stored here and in the preference store.
  static void SetVideoQuality(const std::string& quality);
  // "_mid" when asked with quality and none is stored; otherwise the stored quality.
  static std::string GetVideoExtension(bool hasQuality);

  // The url of a video as LoadVideo_Url resolves it: folder and file lower-cased and the quality
  // suffix put before the extension; a url without a folder stays as it is.
  static std::string ResolveVideoUrl(const std::string& url, bool hasQuality);
  // Points the player at the file of `url` and prepares it; a video fetched on demand is
  // downloaded first. Neither local nor on demand: nothing happens.
  static void LoadVideo_Url(Video::VideoPlayer* player, const std::string& url, bool hasQuality);

  // The outcome of one on-demand download: `exception` holds the message of an error raised
  // while it ran (then `ok` is false).
  struct DynamicFileResult {
    bool ok = false;
    std::string exception;
  };
  // The one way videos download on demand: the resource manager's download of the file `url` (a
  // path below the bundle folder) at High priority. Never raises.
  static Engine::Task<DynamicFileResult> FetchDynamicFile(std::string url);
  // FetchDynamicFile, then `completion` on success; a failure is logged. The answer says whether
  // the file arrived.
  static Engine::Task<bool> DownloadDynamicFile(std::string url, std::function<void()> completion);

  // Loads of a player that wait on a download. Each LoadVideo_Url (or a display component's own
  // load) takes a new ticket for its player, replacing any older one; the download's completion
  // acts only while its ticket is still the player's. CancelLoad drops the player's ticket
  // (a stop, a player given back), so a download landing later leaves the player alone.
  static uint64_t BeginLoad(const Video::VideoPlayer& player);
  static void CancelLoad(const Video::VideoPlayer& player);
  // True once, for the player's current ticket; the ticket is used up.
  static bool FinishLoad(const Video::VideoPlayer& player, uint64_t ticket);

  // Forgets the cached quality and texture (the next use reads the preference store again).
  static void ResetForTests();

 private:
  static std::string& Quality();
  static inline std::optional<std::string> videoQuality_;
  static inline std::unordered_map<int64_t, uint64_t> loads_;  // player id -> pending ticket
  static inline uint64_t lastTicket_ = 0;
};

// Installs the Lua surface of the helper (VideoPlayerHelper); once per process.
void RegisterVideoPlayerHelperLua();
