/*
 * Serves files over HTTP with faults and slowness switched on at will, and records what was asked
 * for. Each GET lands in Answer, which under the mutex notes the request, takes the fault that
 * applies and copies the delay and throttle settings. It then works unlocked: fault replies come
 * first, then the file is read whole, cut to the requested range and sent. The setters and
 * counters share that mutex with the handlers, so they can be used while requests are running.
 */
#include "tools/devserver/CdnServer.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/SafePath.h"

namespace Halvorn::DevServer {

namespace {

// An empty file gives an empty string, not nullopt, so it is served as a body of no bytes, while a
// file that cannot be opened ends as a 404.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Sends `part` chunked (so the library never slices it again), the first `limit` bytes only.
void SendChunked(httplib::Response& res, std::string part, size_t limit) {
  res.set_chunked_content_provider("application/octet-stream",
                                   [part = std::move(part), limit](size_t, httplib::DataSink& sink) {
                                     // A chunk of size zero ends a chunked body, so nothing is
                                     // written when n is 0. With 6 bytes and a limit of 3, three
                                     // go out and the false return ends the transfer without the
                                     // closing chunk, which is how a client can tell that the body
                                     // is cut short.
                                     const size_t n = std::min(limit, part.size());
                                     if (n > 0) sink.write(part.data(), n);
                                     if (n < part.size()) return false;  // drop the connection
                                     sink.done();
                                     return true;
                                   });
}

}  // namespace

CdnServer::CdnServer(std::string folder, const HostOptions& tls) : folder_(std::move(folder)), host_(tls) {
  // The route has to exist before Start. Start is called in the body because a request may come at
  // once and needs the mutex and the maps, which are declared after host_.
  host_.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
  host_.Start();
}

void CdnServer::SetFault(Fault fault, const std::string& path, int times) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_[path] = {fault, times};
  }
  // Called after the lock is released: refusing joins the serving thread, and a handler waiting
  // for mutex_ would keep that join from ending. Refusal concerns the whole port, so a fault for a
  // single path leaves the listener alone.
  if (path.empty()) host_.SetRefusing(fault == Fault::Refuse);
}

void CdnServer::ClearFaults() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
  }
  host_.SetRefusing(false);
}

void CdnServer::SetDelayMs(int ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  delayMs_ = ms;
}

void CdnServer::SetThrottle(size_t chunkBytes, int pauseMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  chunkBytes_ = chunkBytes;
  pauseMs_ = pauseMs;
}

int CdnServer::Hits(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

int CdnServer::TotalHits() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const auto& [p, h] : hits_) n += h;
  return n;
}

std::vector<std::string> CdnServer::Ranges(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = ranges_.find(path);
  return it == ranges_.end() ? std::vector<std::string>{} : it->second;
}

// The caller holds mutex_. The path's own entry is tried before the "" entry; a count of 2 goes to
// 1, then 0, and from then on the entry is passed over. A negative count is not lowered. An entry
// holding Fault::None is still a match, so it exempts its path from a fault set for every file.
Fault CdnServer::TakeFault(const std::string& path) {
  for (const std::string& key : {path, std::string()}) {
    auto it = faults_.find(key);
    if (it == faults_.end() || it->second.times == 0) continue;
    if (it->second.times > 0) --it->second.times;
    return it->second.fault;
  }
  return Fault::None;
}

void CdnServer::Answer(const httplib::Request& req, httplib::Response& res) {
  const std::string path = req.path.size() > 1 ? req.path.substr(1) : "";
  if (path.empty()) return res.set_content("", "text/plain");  // the folder itself (the host's warm-up)
  Fault fault;
  int delay, pauseMs;
  size_t chunkBytes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the fault is looked at, so requests that are answered with an error are hits
    // too.
    ++hits_[path];
    ranges_[path].push_back(req.get_header_value("Range"));
    fault = TakeFault(path);
    delay = delayMs_;
    chunkBytes = chunkBytes_;
    pauseMs = pauseMs_;
  }
  auto status = [&res](int code, const char* text) {
    res.status = code;
    res.set_content(text, "text/plain");
  };
  if (fault == Fault::NotFound) return status(404, "not found");
  if (fault == Fault::BadGateway) return status(502, "bad gateway");
  if (fault == Fault::RangeNotSatisfiable) return status(416, "range not satisfiable");
  // Waits in steps of 10 ms so that a stop need not sit out the whole delay; the normal answer
  // follows.
  if (fault == Fault::Delay)
    for (int waited = 0; waited < delay && !host_.stopping(); waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (fault == Fault::Stall) {
    res.status = 200;
    res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink&) {
      while (!host_.stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return false;
    });
    return;
  }
  const auto file = SafePath::Join(folder_, path);
  std::optional<std::string> body = file ? ReadFile(*file) : std::nullopt;
  if (!body) return status(404, "not found");
  // XOR with a non-zero value changes every byte and keeps the length ('A', 0x41, becomes 0x1b),
  // so only a check of the content can notice it.
  if (fault == Fault::WrongBytes)
    for (char& c : *body) c = static_cast<char>(c ^ 0x5a);

  const std::string range = req.get_header_value("Range");
  size_t from = 0;
  if (!range.empty() && fault != Fault::IgnoreRange) {
    const char* begin = range.data() + 6;
    const auto [ptr, ec] = std::from_chars(begin, range.data() + range.size(), from);
    // For a file of 10 bytes, "bytes=4-" sends 6 bytes as "bytes 4-9/10", while a start of 10 is
    // already past the end and gets 416.
    if (range.rfind("bytes=", 0) != 0 || ec != std::errc() || ptr == begin || from >= body->size())
      return status(416, "range not satisfiable");
    res.status = 206;
    res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(body->size() - 1) + "/" +
                                        std::to_string(body->size()));
  } else {
    res.status = 200;
  }
  std::string part = body->substr(from);
  const size_t limit = fault == Fault::DropMidBody ? part.size() / 2 : part.size();
  if (chunkBytes > 0 && fault != Fault::DropMidBody) {
    // A piece at a time; whole files keep their length (for progress), ranged answers go chunked
    // (so the library never slices them again).
    const bool chunked = !range.empty();
    // The offset is how much of the body has gone out. A part of 2500 bytes in pieces of 1024 goes
    // out as 1024, 1024 and 452, and the last one reaches part.size(), which closes a chunked
    // body.
    auto piece = [this, part, chunkBytes, pauseMs, chunked](size_t offset, httplib::DataSink& sink) {
      const size_t n = std::min(chunkBytes, part.size() - offset);
      if (!sink.write(part.data() + offset, n)) return false;
      bytesSent_ += static_cast<int64_t>(n);
      for (int waited = 0; waited < pauseMs && !host_.stopping(); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (chunked && offset + n == part.size()) sink.done();
      return !host_.stopping();
    };
    if (chunked)
      res.set_chunked_content_provider("application/octet-stream", piece);
    else
      res.set_content_provider(part.size(), "application/octet-stream",
                               [piece](size_t offset, size_t, httplib::DataSink& sink) { return piece(offset, sink); });
    return;
  }
  // Added before the library sends anything, whereas the throttled path above adds each piece once
  // it is written.
  bytesSent_ += static_cast<int64_t>(limit);
  if (range.empty() && fault != Fault::DropMidBody) {
    res.set_content(std::move(part), "application/octet-stream");  // with its length, for progress
    return;
  }
  SendChunked(res, std::move(part), limit);
}

}  // namespace Halvorn::DevServer
