#pragma once
// A texture the GPU draws into. Headless: no pixels are kept, only its description and a count
// of the frames written into it, which producers (the video player) bump and tests read.
#include <cstdint>
#include <memory>

#include "platform/engine/Texture.h"

namespace Engine {

enum class RenderTextureFormat { ARGB32 = 0, Default = 7 };

class RenderTexture : public Texture {
  HALVORN_ASSET_TYPE(RenderTexture, Texture)

 public:
  // Sides below 1 become 1.
  RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::ARGB32);

  int depth() const { return depth_; }
  RenderTextureFormat format() const { return format_; }
  bool useMipMap = false;

  bool IsCreated() const { return created_; }
  bool Create();
  // Frees the GPU side; the object stays usable and is created again by the next write.
  void Release() { created_ = false; }

  // One frame written: its index in the producer's sequence.
  void ReceiveFrame(int64_t frameIndex);
  int64_t framesReceived() const { return framesReceived_; }
  int64_t lastFrame() const { return lastFrame_; }

 private:
  int depth_;
  RenderTextureFormat format_;
  bool created_ = false;
  int64_t framesReceived_ = 0;
  int64_t lastFrame_ = -1;
};

}  // namespace Engine
