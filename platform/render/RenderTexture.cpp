#include "platform/render/RenderTexture.h"

#include <algorithm>

namespace Engine {

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : depth_(depth), format_(format) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

bool RenderTexture::Create() {
  created_ = true;
  return true;
}

void RenderTexture::ReceiveFrame(int64_t frameIndex) {
  created_ = true;
  ++framesReceived_;
  lastFrame_ = frameIndex;
}

}  // namespace Engine
