#pragma once
// An in-memory byte stream with one position shared by reads and writes, and the binary writer
// and reader that work on it. A growable stream extends as it is written; a fixed one (made over
// given bytes) never grows, and a write past its end is an error. Not thread-safe: one user at a
// time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Halvorn {

class MemoryStream {
 public:
  MemoryStream() = default;  // empty and growable
  explicit MemoryStream(std::string bytes) : buf_(std::move(bytes)), growable_(false) {}

  // Writes at the position, moving it; std::runtime_error when closed or a fixed stream would grow.
  void Write(std::string_view bytes);
  // Copies up to `n` bytes from the position; fewer when the data ends first.
  size_t Read(void* out, size_t n);
  // A view of up to `n` bytes at the position, which moves past them.
  std::string_view Take(size_t n);

  int64_t Length() const;
  int64_t Position() const;
  void SetPosition(int64_t position);
  // Cuts or zero-extends the content (growable streams only); the position stays at most the length.
  void SetLength(int64_t length);
  size_t Remaining() const { return pos_ < buf_.size() ? buf_.size() - pos_ : 0; }
  // The whole content, whatever the position.
  std::string ToArray() const;
  std::string_view View() const { return buf_; }
  void Close();
  bool IsClosed() const { return closed_; }

 private:
  void CheckOpen() const;
  std::string buf_;
  size_t pos_ = 0;
  bool growable_ = true;
  bool closed_ = false;
};

// Writes through to its stream; there is nothing to buffer, so Flush only checks it is open.
class BinaryWriter {
 public:
  explicit BinaryWriter(std::shared_ptr<MemoryStream> stream) : BaseStream(std::move(stream)) {}
  void Write(std::string_view bytes);
  void Flush();
  void Close();
  std::shared_ptr<MemoryStream> BaseStream;
};

class BinaryReader {
 public:
  explicit BinaryReader(std::shared_ptr<MemoryStream> stream) : BaseStream(std::move(stream)) {}
  // Exactly `n` bytes or std::runtime_error "end of data".
  void ReadExactly(void* out, size_t n);
  // Up to `n` bytes.
  std::string ReadUpTo(size_t n);
  void Close();
  std::shared_ptr<MemoryStream> BaseStream;

 private:
  MemoryStream& Stream();
};

}  // namespace Halvorn
