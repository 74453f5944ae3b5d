#pragma once
// What the stand-in knows of a video: its length, frame rate and picture size. No picture is
// decoded. A video file here is a small JSON description of our own:
//   {"length": seconds, "frameRate": frames per second, "width": pixels, "height": pixels}
// A file that is not such a description (or a URL that is no file) is probed from its name:
// tokens "<w>x<h>", "<n>fps" and "<n>s" between "_", "-" or "." (intro_640x360_25fps_4s.mp4);
// what is not named takes the defaults below.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/engine/Asset.h"

namespace Video {

struct VideoClipInfo {
  double length = 3.0;
  double frameRate = 30.0;
  int width = 320;
  int height = 180;

  // Whole frames in the video (at least 1).
  int64_t frameCount() const;
};

// Largest description file read; larger files are probed from their name.
inline constexpr size_t kMaxDescriptionBytes = 64 * 1024;

class IVideoDecoder {
 public:
  virtual ~IVideoDecoder() = default;
  // The clip at `url` (a file path, "file://" path or other URL); none with an error text when it
  // cannot be opened.
  virtual std::optional<VideoClipInfo> Open(const std::string& url, std::string& error) = 0;
};

// The stand-in's decoder: descriptions and names as above. A local file that does not exist fails.
class DescriptionDecoder : public IVideoDecoder {
 public:
  std::optional<VideoClipInfo> Open(const std::string& url, std::string& error) override;
  // The clip named by a file name alone.
  static VideoClipInfo Probe(const std::string& fileName);
};

// A clip asset (the clip source of a player).
class VideoClip : public Engine::Asset {
  HALVORN_ASSET_TYPE(VideoClip, Asset)

 public:
  VideoClip() = default;
  VideoClip(std::string path, VideoClipInfo info) : originalPath(std::move(path)), info(info) {}
  std::string originalPath;
  VideoClipInfo info;
};

}  // namespace Video
