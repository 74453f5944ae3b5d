// The receive path's frame cutting and decoding, fed 8 KiB receives as the socket client gets
// them: plain frames of one 1 KiB to 64 KiB message against memcpy of the same bytes, and
// gzip-flagged frames against zlib inflate of the same payloads alone (into one warm buffer, and
// into a fresh buffer per payload that is kept, as delivered messages are). Prints our time over the
// baseline's for each pair.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "bench/ZlibInflate.h"
#include "net/FrameCodec.h"
#include "tools/devserver/GameServer.h"

namespace {

using Halvorn::DevServer::GameServer;
constexpr size_t kStreamBytes = size_t{8} << 20;
constexpr size_t kReceive = 8192;

std::string Body(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  static constexpr std::string_view kWords[] = {"march ", "troop ", "city ", "hero ", "42 ", "alliance "};
  std::string s;
  while (s.size() < n) {
    if (rng() % 4 == 0) s += static_cast<char>(rng());
    else s += kWords[rng() % std::size(kWords)];
  }
  s.resize(n);
  return s;
}

struct Stream {
  std::string bytes;                 // frames back to back
  std::vector<std::string> payloads;  // the gzip payload of each frame (gzip streams only)
  size_t messages = 0;
  size_t bodyBytes = 0;
};

const Stream& MakeStream(size_t messageBytes, bool gzip) {
  static std::map<std::pair<size_t, bool>, Stream> cache;
  Stream& s = cache[{messageBytes, gzip}];
  if (!s.bytes.empty()) return s;
  for (uint32_t i = 0; s.bytes.size() < kStreamBytes; ++i) {
    std::string frame = GameServer::Frame(static_cast<int32_t>(i), {{static_cast<int32_t>(i), "msg", Body(messageBytes, i)}}, gzip);
    if (gzip) s.payloads.push_back(frame.substr(5));
    s.bytes += frame;
    ++s.messages;
    s.bodyBytes += messageBytes;
  }
  return s;
}

void BM_Decode(benchmark::State& state, bool gzip) {
  const Stream& s = MakeStream(static_cast<size_t>(state.range(0)), gzip);
  std::vector<Halvorn::Message> out;
  out.reserve(s.messages);
  for (auto _ : state) {
    Halvorn::FrameCutter cutter;
    out.clear();
    for (size_t pos = 0; pos < s.bytes.size(); pos += kReceive) {
      cutter.Feed(std::string_view(s.bytes).substr(pos, kReceive), [&](std::string_view frame) {
        Halvorn::FrameCodec::Decode(frame, true, [&](Halvorn::Message&& m) { out.push_back(std::move(m)); });
      });
    }
    if (out.size() != s.messages) state.SkipWithError("lost messages");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bodyBytes));
}

void BM_Plain_Decode(benchmark::State& state) { BM_Decode(state, false); }
void BM_Gzip_Decode(benchmark::State& state) { BM_Decode(state, true); }

// The same bytes copied in the same receives.
void BM_Plain_Memcpy(benchmark::State& state) {
  const Stream& s = MakeStream(static_cast<size_t>(state.range(0)), false);
  std::string dst(s.bytes.size(), '\0');
  for (auto _ : state) {
    for (size_t pos = 0; pos < s.bytes.size(); pos += kReceive)
      std::memcpy(dst.data() + pos, s.bytes.data() + pos, std::min(kReceive, s.bytes.size() - pos));
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bodyBytes));
}

// Each frame's payload inflated alone. With `keep` every payload gets a fresh buffer that is kept,
// as a delivered message keeps its body; without, one warm buffer serves them all.
void Inflate(benchmark::State& state, bool keep) {
  const Stream& s = MakeStream(static_cast<size_t>(state.range(0)), true);
  const size_t size = static_cast<size_t>(state.range(0)) + 64;
  std::string warm(size, '\0');
  std::vector<std::string> kept;
  kept.reserve(s.payloads.size());
  for (auto _ : state) {
    kept.clear();
    for (const std::string& gz : s.payloads) {
      std::string fresh;
      if (keep) fresh.assign(size, '\0');
      std::string& out = keep ? fresh : warm;
      if (!ZlibInflateInto(gz, out)) state.SkipWithError("inflate failed");
      benchmark::DoNotOptimize(out.data());
      if (keep) kept.push_back(std::move(fresh));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bodyBytes));
}

void BM_Gzip_Inflate(benchmark::State& state) { Inflate(state, false); }
void BM_Gzip_InflateKept(benchmark::State& state) { Inflate(state, true); }

#define SIZES ->Arg(1 << 10)->Arg(4 << 10)->Arg(16 << 10)->Arg(64 << 10)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Plain_Decode) SIZES;
BENCHMARK(BM_Plain_Memcpy) SIZES;
BENCHMARK(BM_Gzip_Decode) SIZES;
BENCHMARK(BM_Gzip_Inflate) SIZES;
BENCHMARK(BM_Gzip_InflateKept) SIZES;

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* size : {"1024", "4096", "16384", "65536"}) {
    const std::string s = size;
    reporter.PrintRatio(("plain frames of " + s + " B vs memcpy").c_str(), "BM_Plain_Decode/" + s, "BM_Plain_Memcpy/" + s);
    reporter.PrintRatio(("gzip frames of " + s + " B vs zlib inflate").c_str(), "BM_Gzip_Decode/" + s, "BM_Gzip_Inflate/" + s);
    reporter.PrintRatio(("gzip frames of " + s + " B vs zlib inflate into kept buffers").c_str(), "BM_Gzip_Decode/" + s,
                        "BM_Gzip_InflateKept/" + s);
  }
  benchmark::Shutdown();
  return 0;
}
