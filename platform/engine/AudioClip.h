#pragma once
// An audio clip: the encoded sound as packed, with its format facts when the packer could read
// them (PCM WAV files); zero otherwise.
#include <cstdint>
#include <string>

#include "platform/engine/Asset.h"

namespace Engine {

class AudioClip : public Asset {
  HALVORN_ASSET_TYPE(AudioClip, Asset)

 public:
  AudioClip() = default;
  AudioClip(std::string data, int channels, int frequency, int64_t samples)
      : data_(std::move(data)), channels_(channels), frequency_(frequency), samples_(samples) {}

  const std::string& data() const { return data_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int64_t samples() const { return samples_; }
  // Seconds; 0 when the format is not known.
  float length() const { return frequency_ > 0 ? static_cast<float>(samples_) / frequency_ : 0.f; }

 private:
  std::string data_;
  int channels_ = 0;
  int frequency_ = 0;
  int64_t samples_ = 0;
};

}  // namespace Engine
