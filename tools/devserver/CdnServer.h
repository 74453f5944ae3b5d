#pragma once
// The development CDN: serves the files of a folder by GET, answering "Range: bytes=N-" with 206.
// Faults, for every file or one path and for the next n requests or all: 404, 502, refuse, a late
// answer, a whole 200 to a ranged request, 416, changed bytes, a body dropped halfway, a stall.
// Paths that would leave the folder are 404. A throttle sends bodies in small pieces with a pause
// after each, like a slow line. Loopback only, on an ephemeral port. Any thread.
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/devserver/HttpHost.h"

namespace Halvorn::DevServer {

class CdnServer {
 public:
  explicit CdnServer(std::string folder, const HostOptions& tls = {});
  // Stops serving before the state the handlers use goes away.
  ~CdnServer() { host_.Stop(); }

  // `path` relative to the folder ("" for every file); `times` < 0 for every request.
  void SetFault(Fault fault, const std::string& path = "", int times = -1);
  void ClearFaults();
  void SetDelayMs(int ms);
  // Whole answers go out `chunkBytes` at a time with `pauseMs` after each piece; 0 bytes: at once.
  void SetThrottle(size_t chunkBytes, int pauseMs);

  int Hits(const std::string& path) const;
  int TotalHits() const;
  // Body bytes handed to connections so far.
  int64_t BytesSent() const { return bytesSent_; }
  // The Range header of each request for the path ("" for none), in order.
  std::vector<std::string> Ranges(const std::string& path) const;
  std::string Url() const { return host_.Url(); }
  int port() const { return host_.port(); }
  const std::string& folder() const { return folder_; }
  void Stop() { host_.Stop(); }

 private:
  struct Switch {
    Fault fault = Fault::None;
    int times = -1;
  };
  void Answer(const httplib::Request& req, httplib::Response& res);
  Fault TakeFault(const std::string& path);

  std::string folder_;
  HttpHost host_;
  mutable std::mutex mutex_;
  std::map<std::string, Switch> faults_;  // "" for every path
  std::map<std::string, int> hits_;
  std::map<std::string, std::vector<std::string>> ranges_;
  int delayMs_ = 6000;
  size_t chunkBytes_ = 0;
  int pauseMs_ = 0;
  std::atomic<int64_t> bytesSent_{0};
};

}  // namespace Halvorn::DevServer
