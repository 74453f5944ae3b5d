// Util's hashing and gzip codec against the libraries they sit on, on data made here:
// md5file of a 64 MiB file against OpenSSL's one-shot MD5 of the same bytes in memory, and
// Zip / Unzip of 16 MiB against raw zlib deflate / inflate of the same gzip stream, and against
// raw libdeflate (which they sit on) for the cost of our layer. Prints our time over the
// baseline's for each pair.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/RatioReporter.h"
#include "bench/ZlibInflate.h"
#include "core/Util.h"

namespace {

// 64 << 20 is 67,108,864 bytes. The same constant sizes the data and the throughput figures, so
// both change together.
constexpr size_t kFileBytes = size_t{64} << 20;
constexpr size_t kZipBytes = size_t{16} << 20;

// Text-like bytes: compressible, but not trivially.
std::string MakeData(size_t n) {
  // A fixed seed gives the same bytes on each run, so timings can be compared between runs. It
  // also makes the zip data equal to the first 16 MiB of the file data.
  std::mt19937 rng(7);
  static constexpr std::string_view kWords[] = {"bundle ", "asset ", "version ", "lua ", "queue ", "1.2.3 ", "\n"};
  std::string s;
  // The loop can overshoot: from n - 1 bytes, the eight-character "version " ends at n + 7. The
  // slack of 16 avoids a reallocation there, and the resize below trims the excess.
  s.reserve(n + 16);
  while (s.size() < n) {
    // About one draw in five adds a single arbitrary byte, which breaks up the repeated words and
    // keeps the compressor from finding only long matches.
    if (rng() % 5 == 0) s += static_cast<char>(rng());
    else s += kWords[rng() % std::size(kWords)];
  }
  s.resize(n);
  return s;
}

const std::string& FileData() {
  static const std::string data = MakeData(kFileBytes);
  return data;
}

// Writes the file once, on the first call. The temporary stream closes before the path is
// returned, so md5file sees all the bytes. main deletes the file at the end.
const std::string& FilePath() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "halvorn_bench_md5.bin").string();
    std::ofstream(p, std::ios::binary) << FileData();
    return p;
  }();
  return path;
}

const std::string& ZipData() {
  static const std::string data = MakeData(kZipBytes);
  return data;
}

// Every decompression benchmark reads this one stream, so they all do the same work. Callers fetch
// it before their loops, which keeps the compression out of the timing.
const std::string& Gzipped() {
  static const std::string gz = Halvorn::Util::Zip(ZipData());
  return gz;
}

// Our side is given a path, so reading the file counts towards its time, while the baseline hashes
// bytes already in memory.
void BM_Util_md5file(benchmark::State& state) {
  const std::string& path = FilePath();
  for (auto _ : state) benchmark::DoNotOptimize(Halvorn::Util::md5file(path));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_OpenSSL_MD5_OneShot(benchmark::State& state) {
  const std::string& data = FileData();
  // Large enough for any digest OpenSSL can produce; MD5 fills the first 16 bytes and sets len to
  // 16.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned len = 0;
  for (auto _ : state) {
    EVP_Digest(data.data(), data.size(), digest, &len, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

void BM_Util_Zip(benchmark::State& state) {
  const std::string& data = ZipData();
  for (auto _ : state) benchmark::DoNotOptimize(Halvorn::Util::Zip(data));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kZipBytes));
}

void BM_Zlib_Deflate(benchmark::State& state) {
  const std::string& data = ZipData();
  std::string out;
  for (auto _ : state) {
    z_stream zs{};
    // Adding 16 to the window bits of 15 asks zlib for a gzip header and trailer instead of its
    // own format. The zeroed z_stream selects the default allocator.
    deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the settings made by deflateInit2, so it is asked for afterwards. With
    // that much room, one deflate call with Z_FINISH completes the stream.
    out.resize(deflateBound(&zs, data.size()));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    // Shrinks to the bytes really written. The capacity stays, so later iterations do not allocate
    // again, though the resize above refills the tail with zeros.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kZipBytes));
}

void BM_Util_Unzip(benchmark::State& state) {
  const std::string& gz = Gzipped();
  for (auto _ : state) {
    std::string text = Halvorn::Util::Unzip(gz);
    // Catches a failed or partial result, which would otherwise show up as a very fast time.
    if (text.size() != kZipBytes) state.SkipWithError("wrong size");
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kZipBytes));
}

// Raw inflate into a buffer sized from the known result: the best case for the baseline.
void BM_Zlib_Inflate(benchmark::State& state) {
  const std::string& gz = Gzipped();
  std::string out;
  for (auto _ : state) {
    out.resize(kZipBytes);
    if (!ZlibInflateInto(gz, out)) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kZipBytes));
}

void BM_Libdeflate_GzipCompress(benchmark::State& state) {
  const std::string& data = ZipData();
  // Level 6, as in the zlib baseline. The compressor and its output buffer are made once outside
  // the loop, so only the compression itself is timed.
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  std::string out(libdeflate_gzip_compress_bound(c, data.size()), '\0');
  for (auto _ : state) benchmark::DoNotOptimize(libdeflate_gzip_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kZipBytes));
}

void BM_Libdeflate_GzipDecompress(benchmark::State& state) {
  const std::string& gz = Gzipped();
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  std::string out;
  for (auto _ : state) {
    // Only the first iteration allocates and zero-fills; after that the size already matches and
    // this does nothing.
    out.resize(kZipBytes);
    // With a null pointer for the actual size, libdeflate reports success only if the output fills
    // the buffer exactly, so this also checks the length.
    if (libdeflate_gzip_decompress(d, gz.data(), gz.size(), out.data(), out.size(), nullptr) != LIBDEFLATE_SUCCESS)
      state.SkipWithError("decompress failed");
    benchmark::DoNotOptimize(out.data());
  }
  libdeflate_free_decompressor(d);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kZipBytes));
}

BENCHMARK(BM_Util_md5file)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSSL_MD5_OneShot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Util_Zip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib_Deflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Util_Unzip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib_Inflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libdeflate_GzipCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libdeflate_GzipDecompress)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("md5file (64 MiB) vs OpenSSL one-shot MD5", "BM_Util_md5file", "BM_OpenSSL_MD5_OneShot");
  reporter.PrintRatio("Zip (16 MiB) vs zlib deflate", "BM_Util_Zip", "BM_Zlib_Deflate");
  reporter.PrintRatio("Unzip (16 MiB) vs zlib inflate", "BM_Util_Unzip", "BM_Zlib_Inflate");
  // These two pairs reuse the Zip and Unzip times from above against the library underneath, so a
  // ratio near 1 means our layer adds little.
  reporter.PrintRatio("Zip (16 MiB) vs raw libdeflate gzip", "BM_Util_Zip", "BM_Libdeflate_GzipCompress");
  reporter.PrintRatio("Unzip (16 MiB) vs raw libdeflate gunzip", "BM_Util_Unzip", "BM_Libdeflate_GzipDecompress");
  // Must follow the run, since the md5file benchmark reads this file in every iteration.
  std::filesystem::remove(FilePath());
  benchmark::Shutdown();
  return 0;
}
