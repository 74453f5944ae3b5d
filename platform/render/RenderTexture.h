#pragma once
// A texture the renderer draws into, kept on the CPU: one Color per texel, row by row from the
// bottom up. 8-bit formats round each written channel to 1/255 as the GPU would; R8 keeps only
// red. A texture made with depth bits also has a depth buffer: one float per texel, 0 nearest,
// 1 (cleared) farthest, which drawing into it tests and writes. Producers that only count frames
// (the video player) bump ReceiveFrame, which tests read.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Color.h"
#include "platform/engine/Texture.h"

namespace Engine {

enum class RenderTextureFormat { ARGB32 = 0, Default = 7, R8 = 16 };

class RenderTexture : public Texture {
  HALVORN_ASSET_TYPE(RenderTexture, Texture)

 public:
  // Largest side; larger requests are clamped so a size from a setting cannot exhaust memory.
  static constexpr int kMaxSize = 8192;

  // Sides are clamped to 1..kMaxSize. Texels start transparent black; their memory is taken on
  // first use, so a texture only counted into (video frames) costs none.
  RenderTexture(int width, int height, int depth, RenderTextureFormat format = RenderTextureFormat::ARGB32);

  int depth() const { return depth_; }
  RenderTextureFormat format() const { return format_; }
  bool useMipMap = false;

  bool IsCreated() const { return created_; }
  bool Create();
  // Frees the GPU side (texels and depth are lost); the object stays usable and is created
  // again, cleared, by the next write.
  void Release();

  // Outside the texture: the nearest edge texel (reads) or nothing (writes).
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Bilinear at texture coordinates (u, v) in 0..1, clamped at the edges (point sampling with
  // FilterMode::Point).
  Color Sample(float u, float v) const;
  void Clear(Color c);
  const std::vector<Color>& pixels() const { return Texels(); }
  std::vector<Color>& mutablePixels() { return Texels(); }
  // The texels as a PNG image (RGBA, 8 bits a channel), for a person to look at.
  std::string EncodeToPNG() const;
  // Rounds a colour as this texture's format stores it.
  Color Store(Color c) const;

  // Depth buffer (empty when the texture has no depth bits).
  bool hasDepthBuffer() const { return depth_ > 0; }
  float GetDepth(int x, int y) const;
  void ClearDepth(float value = 1.f);
  std::vector<float>& mutableDepth();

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
  std::vector<Color>& Texels() const;
  mutable std::vector<Color> pixels_;
  std::vector<float> depthTexels_;
};

}  // namespace Engine
