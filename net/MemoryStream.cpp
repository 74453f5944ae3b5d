#include "net/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Halvorn {

void MemoryStream::CheckOpen() const {
  if (closed_) throw std::runtime_error("the stream is closed");
}

void MemoryStream::Write(std::string_view bytes) {
  CheckOpen();
  const size_t end = pos_ + bytes.size();
  if (end > buf_.size()) {
    if (!growable_) throw std::runtime_error("the stream cannot grow");
    buf_.resize(end);
  }
  if (!bytes.empty()) std::memcpy(buf_.data() + pos_, bytes.data(), bytes.size());
  pos_ = end;
}

size_t MemoryStream::Read(void* out, size_t n) {
  std::string_view v = Take(n);
  if (!v.empty()) std::memcpy(out, v.data(), v.size());
  return v.size();
}

std::string_view MemoryStream::Take(size_t n) {
  CheckOpen();
  n = std::min(n, Remaining());
  std::string_view v(buf_.data() + pos_, n);
  pos_ += n;
  return v;
}

int64_t MemoryStream::Length() const {
  CheckOpen();
  return static_cast<int64_t>(buf_.size());
}

int64_t MemoryStream::Position() const {
  CheckOpen();
  return static_cast<int64_t>(pos_);
}

void MemoryStream::SetPosition(int64_t position) {
  CheckOpen();
  if (position < 0) throw std::out_of_range("the position must not be negative");
  pos_ = static_cast<size_t>(position);
}

void MemoryStream::SetLength(int64_t length) {
  CheckOpen();
  if (length < 0) throw std::out_of_range("the length must not be negative");
  if (!growable_) throw std::runtime_error("the stream cannot change its length");
  buf_.resize(static_cast<size_t>(length));
  pos_ = std::min(pos_, buf_.size());
}

std::string MemoryStream::ToArray() const { return buf_; }

void MemoryStream::Close() {
  closed_ = true;
  buf_.clear();
  buf_.shrink_to_fit();
  pos_ = 0;
}

void BinaryWriter::Write(std::string_view bytes) {
  if (!BaseStream) throw std::runtime_error("the writer is closed");
  BaseStream->Write(bytes);
}

void BinaryWriter::Flush() {
  if (!BaseStream) throw std::runtime_error("the writer is closed");
}

void BinaryWriter::Close() {
  if (BaseStream) BaseStream->Close();
  BaseStream.reset();
}

MemoryStream& BinaryReader::Stream() {
  if (!BaseStream) throw std::runtime_error("the reader is closed");
  return *BaseStream;
}

void BinaryReader::ReadExactly(void* out, size_t n) {
  MemoryStream& s = Stream();
  if (s.Remaining() < n) {
    s.SetPosition(s.Length());
    throw std::runtime_error("end of data");
  }
  s.Read(out, n);
}

std::string BinaryReader::ReadUpTo(size_t n) { return std::string(Stream().Take(n)); }

void BinaryReader::Close() {
  if (BaseStream) BaseStream->Close();
  BaseStream.reset();
}

}  // namespace Halvorn
