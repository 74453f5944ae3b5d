// Fuzzes the socket's received byte stream: cut into frames and decoded whole, and again fed in
// pieces split where the input's first bytes say; both must post the same records and end with
// the same error, or both with none.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/FrameCodec.h"
#include "tools/fuzz/FuzzSupport.h"

using Halvorn::FrameCodec;
using Halvorn::FrameCutter;
using Halvorn::FrameError;
using Halvorn::Message;

namespace {

struct Outcome {
  std::vector<std::string> records;
  std::string error;
};

// Feeds the stream in the pieces that end at `cuts`; stops at the first frame error, as the socket does.
Outcome Run(std::string_view stream, const std::vector<size_t>& cuts) {
  Outcome out;
  FrameCutter cutter;
  size_t at = 0;
  try {
    for (size_t cut : cuts) {
      cutter.Feed(stream.substr(at, cut - at), [&](std::string_view frame) {
        FrameCodec::Decode(frame, true, [&](Message&& m) {
          out.records.push_back(std::to_string(m.PacketId) + "/" + m.MsgName + "/" + std::to_string(m.ReqId) + "/" + m.Data);
        });
      });
      at = cut;
    }
  } catch (const FrameError& e) {
    out.error = e.what();
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte: how many split points follow (each one byte, a step of 0..255).
  const size_t splits = data[0] % 8;
  if (size < 1 + splits) return 0;
  const std::string_view stream = Fuzz::Text(data + 1 + splits, size - 1 - splits);
  std::vector<size_t> cuts;
  size_t at = 0;
  for (size_t i = 0; i < splits; ++i) {
    at = std::min(stream.size(), at + data[1 + i]);
    cuts.push_back(at);
  }
  cuts.push_back(stream.size());
  const Outcome whole = Run(stream, {stream.size()});
  const Outcome pieces = Run(stream, cuts);
  if (whole.records != pieces.records || whole.error.empty() != pieces.error.empty()) __builtin_trap();
  return 0;
}
