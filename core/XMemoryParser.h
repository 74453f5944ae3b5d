#pragma once
// A read-only view that presents a block of bytes as an array of fixed-size value records T.
// Built on bytes, the view shares ownership of them, which keeps the block alive and unmoved for
// the view's lifetime; built on an address, it reads memory its caller owns and keeps alive.
// Reads copy a record's memory image; an index outside 0..MaxCount-1 fails Debuger::Assert and
// nothing outside the block is read. Main thread only.
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "core/Debuger.h"

namespace Halvorn {

template <class T>
class XMemoryParser {
  static_assert(std::is_trivially_copyable_v<T>, "records are read as memory images");

 public:
  // std::invalid_argument when maxCount is negative or the block holds fewer records.
  XMemoryParser(std::shared_ptr<const std::string> bytes, int32_t maxCount)
      : MaxCount(maxCount), SourceBytes(std::move(bytes)) {
    const size_t size = SourceBytes ? SourceBytes->size() : 0;
    if (maxCount < 0 || static_cast<uint64_t>(maxCount) * sizeof(T) > size)
      throw std::invalid_argument("XMemoryParser: " + std::to_string(maxCount) + " records of " +
                                  std::to_string(sizeof(T)) + " bytes do not fit in " + std::to_string(size) + " bytes");
    if (SourceBytes) SourceBytesPtr = reinterpret_cast<const uint8_t*>(SourceBytes->data());
  }
  // The caller keeps `bytesPtr` valid for maxCount records while the view is used.
  XMemoryParser(const void* bytesPtr, int32_t maxCount)
      : MaxCount(maxCount), SourceBytesPtr(static_cast<const uint8_t*>(bytesPtr)) {
    if (maxCount < 0 || (maxCount > 0 && !bytesPtr)) throw std::invalid_argument("XMemoryParser: no memory to read");
  }

  T operator[](int32_t index) const {
    Debuger::Assert(index >= 0 && index < MaxCount, "index {0} outside 0..{1}", index, MaxCount - 1);
    T record;
    std::memcpy(&record, SourceBytesPtr + static_cast<size_t>(index) * sizeof(T), sizeof(T));
    return record;
  }

  const int32_t MaxCount;
  // The block the view was built on (none when built on an address); holding it is the pin.
  const std::shared_ptr<const std::string> SourceBytes;
  const uint8_t* SourceBytesPtr = nullptr;
};

}  // namespace Halvorn
