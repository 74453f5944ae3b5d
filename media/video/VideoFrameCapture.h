#pragma once
// Development aid of the video components: the player's current picture written as a JPEG file
// (24-bit RGB, quality 75). The headless player keeps no pixels in its render textures, so their
// capture is a black picture of the texture's size; a 2D texture gives its own pixels. Main thread.
#include <string>

#include "platform/engine/Texture.h"

class VideoFrameCapture {
 public:
  // The folder the editor keeps captures in; made when missing.
  static inline const std::string kFolder = "Assets/Editor/Video";
  // Writes `texture` to `path`, a relative path that must stay below the working folder. False
  // with an error text when it cannot.
  static bool SaveJpeg(const Engine::Texture& texture, const std::string& path, std::string& error);
};
