/*
 * Works out a video's size, frame rate and length without decoding any of it. Open turns the url
 * into a path and starts from the values written in the file name. If the file is a small JSON
 * object, its fields override those values and the result is range checked; any other file, and
 * any remote url, is described by its name alone. Failures come back as an empty result with the
 * reason in error.
 */
#include "platform/video/VideoClip.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/android/AssetHelper.h"
#include "platform/engine/BoundedJson.h"
#include "platform/engine/Texture2D.h"

namespace Video {

namespace {

constexpr double kMaxLength = 24 * 3600.0;
constexpr double kMaxFrameRate = 240.0;

// A width or height of 0 passes, while length and frame rate must be above zero. NaN fails too,
// because every comparison with it is false.
bool Sane(const VideoClipInfo& c) {
  return c.length > 0 && c.length <= kMaxLength && c.frameRate > 0 && c.frameRate <= kMaxFrameRate && c.width >= 0 &&
         c.height >= 0 && c.width <= Engine::Texture2D::kMaxSize && c.height <= Engine::Texture2D::kMaxSize;
}

// Reads plain decimals in the half-open range from begin to end, with no sign or exponent and at
// most one dot. For "29.97" the value grows through 2, 29, 29.9 and 29.97.
std::optional<double> Number(const std::string& text, size_t begin, size_t end) {
  if (begin >= end) return std::nullopt;
  double value = 0;
  bool dot = false;
  double scale = 1;
  for (size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c == '.' && !dot) {
      dot = true;
    } else if (c >= '0' && c <= '9') {
      if (dot) {
        scale /= 10;
        value += (c - '0') * scale;
      } else {
        value = value * 10 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
    if (value > 1e9) return std::nullopt;
  }
  return value;
}

}  // namespace

int64_t VideoClipInfo::frameCount() const {
  // Rounds to the nearest frame but never below one: 10 seconds at 29.97 gives 300, and 0.01
  // seconds at 30 gives 1 instead of 0.
  return std::max<int64_t>(1, static_cast<int64_t>(std::llround(length * frameRate)));
}

// "intro_1280x720_30fps_12.5s.mp4" yields 1280 by 720, 30 frames per second and 12.5 seconds.
// Parts that do not parse or are out of range leave the defaults in place.
VideoClipInfo DescriptionDecoder::Probe(const std::string& fileName) {
  VideoClipInfo clip;
  std::string stem = std::filesystem::path(fileName).filename().string();
  if (auto dot = stem.rfind('.'); dot != std::string::npos) stem.resize(dot);
  size_t start = 0;
  while (start <= stem.size()) {
    size_t end = stem.find_first_of("_-", start);
    if (end == std::string::npos) end = stem.size();
    const std::string token = stem.substr(start, end - start);
    if (auto x = token.find('x'); x != std::string::npos) {
      auto w = Number(token, 0, x), h = Number(token, x + 1, token.size());
      if (w && h && *w <= Engine::Texture2D::kMaxSize && *h <= Engine::Texture2D::kMaxSize) {
        clip.width = static_cast<int>(*w);
        clip.height = static_cast<int>(*h);
      }
    } else if (token.size() > 3 && token.ends_with("fps")) {
      // The "fps" ending is tested before the plain "s", since "30fps" ends in "s" as well.
      if (auto f = Number(token, 0, token.size() - 3); f && *f > 0 && *f <= kMaxFrameRate) clip.frameRate = *f;
    } else if (token.size() > 1 && token.back() == 's') {
      if (auto s = Number(token, 0, token.size() - 1); s && *s > 0 && *s <= kMaxLength) clip.length = *s;
    }
    start = end + 1;
  }
  return clip;
}

std::optional<VideoClipInfo> DescriptionDecoder::Open(const std::string& url, std::string& error) {
  std::string path = url;
  // Packaged urls are resolved first because they contain "://" and would otherwise count as
  // remote below.
  if (auto packaged = Android::AssetHelper::ToFilePath(url)) {
    path = *packaged;  // a packaged file ("jar:file://...!/assets/...")
  } else if (path.starts_with("file://")) {
    path = path.substr(7);
  }
  const bool remote = path.find("://") != std::string::npos;
  if (remote) return Probe(path);
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    error = "Cannot open file: " + url;
    return std::nullopt;
  }
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size <= kMaxDescriptionBytes) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto json = Engine::BoundedJson::Parse(text);
    if (json.is_object()) {
      VideoClipInfo clip = Probe(path);
      try {
        clip.length = json.value("length", clip.length);
        clip.frameRate = json.value("frameRate", clip.frameRate);
        clip.width = json.value("width", clip.width);
        clip.height = json.value("height", clip.height);
      } catch (const nlohmann::json::exception&) {
        // A negative length makes the range check fail, so a wrong type ends in the same error as
        // a bad value.
        clip.length = -1;  // a field of the wrong type
      }
      if (!Sane(clip)) {
        error = "Invalid video description: " + url;
        return std::nullopt;
      }
      return clip;
    }
  }
  return Probe(path);
}

}  // namespace Video
