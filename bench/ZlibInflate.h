#pragma once
// The zlib baseline of the gzip benchmarks: one raw inflate of a whole gzip stream into a buffer
// already sized for its result. False when the stream does not end within the buffer.
#include <zlib.h>

#include <string>
#include <string_view>

inline bool ZlibInflateInto(std::string_view gz, std::string& out) {
  z_stream zs{};
  inflateInit2(&zs, 15 + 16);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  zs.avail_in = static_cast<uInt>(gz.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const bool ended = inflate(&zs, Z_FINISH) == Z_STREAM_END;
  inflateEnd(&zs);
  return ended;
}
