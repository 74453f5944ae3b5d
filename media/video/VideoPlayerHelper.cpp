/*
 * Turns a video's resource path into something a player can prepare, and supplies the quad and
 * placeholder texture that video components share. A load cancels the player's older one, resolves
 * and checks the path, then either prepares a local file at once or takes a ticket and downloads.
 * When the download lands, its ticket decides whether the player may still be touched. The quality
 * preference, the tickets and the placeholder are static state shared by every caller, without
 * locking.
 */
#include "media/video/VideoPlayerHelper.h"

#include "core/SafePath.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/PlayerPrefs.h"
#include "resources/ResMgr.h"
#include "resources/ResourcePath.h"

namespace {

constexpr const char* kQualityKey = "video_quality";

// Lower-cases ASCII letters and leaves other bytes alone, so UTF-8 names pass through intact
// whatever the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Corners run bottom left, bottom right, top right, top left; the texture coordinates and triangle
// indices in CreateMesh rely on that order. Size (10, 4) with center (0.5, 0.5) spans x -5 to 5
// and y -2 to 2; center (0, 0) puts the bottom left corner on the origin.
void PlaceQuad(Engine::Mesh& mesh, Engine::Vector2 size, Engine::Vector2 center) {
  const float w = size.x, h = size.y, cx = center.x, cy = center.y;
  mesh.vertices = {{-cx * w, -cy * h, 0.f}, {(1 - cx) * w, -cy * h, 0.f}, {(1 - cx) * w, (1 - cy) * h, 0.f},
                   {-cx * w, (1 - cy) * h, 0.f}};
}

}  // namespace

// Built on demand, and again if the public field has been set to null.
std::shared_ptr<Engine::Texture2D> VideoPlayerHelper::ClearTexture() {
  if (!clearTexture) {
    clearTexture = std::make_shared<Engine::Texture2D>(1, 1);
    clearTexture->SetPixel32(0, 0, 0x00000000u);
    clearTexture->Apply();
    clearTexture->name = "VideoPlayerHelper clear";
  }
  return clearTexture;
}

std::shared_ptr<Engine::Mesh> VideoPlayerHelper::CreateMesh(Engine::Vector2 size, Engine::Vector2 center) {
  auto mesh = std::make_shared<Engine::Mesh>();
  PlaceQuad(*mesh, size, center);
  mesh->uv = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
  mesh->uv2 = mesh->uv;
  // Two triangles that share the diagonal from corner 0 to corner 2.
  mesh->triangles = {0, 1, 2, 2, 3, 0};
  return mesh;
}

void VideoPlayerHelper::SetMeshTransform(Engine::Mesh& mesh, Engine::Vector2 size, Engine::Vector2 center) {
  PlaceQuad(mesh, size, center);
}

// Reads the preference store once. The optional tells "not read yet" from a stored empty string,
// and the returned reference lets SetVideoQuality write into the cache.
std::string& VideoPlayerHelper::Quality() {
  if (!videoQuality_) videoQuality_ = Engine::PlayerPrefs::GetString(kQualityKey, "");
  return *videoQuality_;
}

std::string VideoPlayerHelper::GetVideoQuality() { return Quality(); }

void VideoPlayerHelper::SetVideoQuality(const std::string& quality) {
  Quality() = quality;
  Engine::PlayerPrefs::SetString(kQualityKey, quality);
  Engine::PlayerPrefs::Save();
}

std::string VideoPlayerHelper::GetVideoExtension(bool hasQuality) {
  if (hasQuality && Quality().empty()) return "_mid";
  return Quality();
}

// With quality "_mid", "Video/Intro.MP4" becomes "video/intro_mid.mp4". A url with no slash, or
// whose last slash is its first character, returns unchanged, with its case kept and no suffix.
std::string VideoPlayerHelper::ResolveVideoUrl(const std::string& url, bool hasQuality) {
  const size_t slash = url.rfind('/');
  if (url.empty() || slash == std::string::npos || slash == 0) return url;
  const std::string folder = Lower(url.substr(0, slash));
  std::string file = Lower(url.substr(slash + 1));
  const std::string suffix = hasQuality ? GetVideoExtension(true) : "";
  if (!suffix.empty()) {
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0) {
      file += suffix;  // no extension ("name" or a dot file) keeps its whole name
    } else {
      file.insert(dot, suffix);
    }
  }
  return folder + "/" + file;
}

void VideoPlayerHelper::LoadVideo_Url(Video::VideoPlayer* player, const std::string& url, bool hasQuality) {
  if (!player) return;
  CancelLoad(*player);  // this load supersedes any download still under way for the player
  const std::string resolved = ResolveVideoUrl(url, hasQuality);
  // Lua names the video: it must stay below the bundle folder.
  if (const std::string problem = Halvorn::SafePath::Problem(resolved); !problem.empty()) {
    Engine::EngineLog::LogError("LoadVideo_Url: refused path \"" + resolved + "\": " + problem);
    return;
  }
  // Checked after resolving, so the path tested is the one that gets opened or downloaded.
  const Halvorn::ResourcePath path(resolved, false);
  if (auto file = path.CurrentPath()) {
    player->url = *file;
    player->Prepare();
  } else if (path.IsDynamic()) {
    const std::string location = path.UnsafePathInDocument();
    Engine::EngineLog::Log("=============LoadVideo_Url:" + location);
    // The completion may run long after this call, so it holds a Ref it can test instead of the
    // raw pointer.
    Engine::Ref<Video::VideoPlayer> target(player);
    // The ticket is taken before the download starts, so the completion has an entry to match.
    const uint64_t ticket = BeginLoad(*player);
    DownloadDynamicFile(resolved, [target, ticket, location] {
      // The player went away, or was loaded, stopped or given back while the file downloaded.
      if (!target || !FinishLoad(*target, ticket)) return;
      target->url = location;
      target->Prepare();
    }).Forget();
  }
}

// The counter is shared by all players and goes up with each load, so a replaced ticket cannot
// equal the one that replaced it.
uint64_t VideoPlayerHelper::BeginLoad(const Video::VideoPlayer& player) {
  return loads_[player.GetInstanceID()] = ++lastTicket_;
}

void VideoPlayerHelper::CancelLoad(const Video::VideoPlayer& player) { loads_.erase(player.GetInstanceID()); }

bool VideoPlayerHelper::FinishLoad(const Video::VideoPlayer& player, uint64_t ticket) {
  auto it = loads_.find(player.GetInstanceID());
  // A stale ticket leaves the entry in place, because it belongs to a newer load.
  if (it == loads_.end() || it->second != ticket) return false;
  loads_.erase(it);
  return true;
}

// Turns an exception into a result, so callers need no try block of their own. The url is taken by
// value because the coroutine's frame must own it while suspended.
Engine::Task<VideoPlayerHelper::DynamicFileResult> VideoPlayerHelper::FetchDynamicFile(std::string url) {
  DynamicFileResult result;
  try {
    result.ok = co_await Halvorn::ResMgr::Instance().DownloadDynamicFile(
        url, Halvorn::Framework::Utility::AsyncQueue::LoadQueuePriority::High);
  } catch (const std::exception& e) {
    result.exception = e.what();
  }
  co_return result;
}

Engine::Task<bool> VideoPlayerHelper::DownloadDynamicFile(std::string url, std::function<void()> completion) {
  const DynamicFileResult result = co_await FetchDynamicFile(url);
  if (!result.ok) {
    Engine::EngineLog::LogError("===============下载失败:" + url +
                                (result.exception.empty() ? "" : ", Error: " + result.exception));
    co_return false;
  }
  if (completion) completion();
  co_return true;
}

// The ticket counter is kept, so a download begun before the reset cannot match a ticket issued
// after it.
void VideoPlayerHelper::ResetForTests() {
  videoQuality_.reset();
  loads_.clear();
  clearTexture.reset();
}
