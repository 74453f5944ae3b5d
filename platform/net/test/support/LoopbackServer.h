#pragma once
// A file server on 127.0.0.1 for the download tests (cpp-httplib), HTTP or HTTPS, that answers
// "Range: bytes=N-" with 206 and can be told to misbehave: cut a body after some bytes, ignore
// Range, answer with a given status, or stall. It counts requests and keeps the Range headers it
// saw. Bodies are sent chunked, so the library never rewrites them. Header-only.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace NetTest {

class LoopbackServer {
 public:
  struct Faults {
    std::optional<size_t> cutAfter;  // send this many body bytes, then drop the connection
    bool ignoreRange = false;        // answer 200 with the whole file
    std::optional<int> status;       // answer this status with a short text body
    bool stall = false;              // send nothing until the server stops
    std::optional<size_t> rangeStart;  // answer a range with 206 from this byte instead
    bool endless = false;            // answer 200 with a body that never ends
    std::optional<std::string> redirectTo;  // answer 302 with this location

    static Faults Cut(size_t bytes) {
      Faults f;
      f.cutAfter = bytes;
      return f;
    }
    static Faults IgnoreRange() {
      Faults f;
      f.ignoreRange = true;
      return f;
    }
    static Faults Status(int status) {
      Faults f;
      f.status = status;
      return f;
    }
    static Faults RangeFrom(size_t byte) {
      Faults f;
      f.rangeStart = byte;
      return f;
    }
    static Faults Endless() {
      Faults f;
      f.endless = true;
      return f;
    }
    static Faults RedirectTo(std::string url) {
      Faults f;
      f.redirectTo = std::move(url);
      return f;
    }
    static Faults Stall() {
      Faults f;
      f.stall = true;
      return f;
    }
  };

  // HTTP, or HTTPS with the given certificate and key (PEM files).
  LoopbackServer() : server_(std::make_unique<httplib::Server>()) { Start(); }
  LoopbackServer(const std::string& certFile, const std::string& keyFile)
      : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())) {
    Start();
  }
  ~LoopbackServer() {
    stopping_ = true;
    server_->stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path, const std::string& scheme = "http") const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + "/" + path;
  }

  void Put(const std::string& path, std::string bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_["/" + path] = std::move(bytes);
  }
  void SetFaults(const std::string& path, Faults faults) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_["/" + path] = faults;
  }
  void ClearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
  }
  int Hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = hits_.find("/" + path);
    return it == hits_.end() ? 0 : it->second;
  }
  int TotalHits() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& [p, h] : hits_) n += h;
    return n;
  }
  // The Range header of each request for the path ("" for none), in order.
  std::vector<std::string> Ranges(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = ranges_.find("/" + path);
    return it == ranges_.end() ? std::vector<std::string>{} : it->second;
  }
  // Headers of the last request for the path.
  httplib::Headers LastHeaders(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lastHeaders_.find("/" + path);
    return it == lastHeaders_.end() ? httplib::Headers{} : it->second;
  }

 private:
  void Start() {
    server_->set_keep_alive_max_count(1);  // one request a connection: stopping never waits on idle ones
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  void Answer(const httplib::Request& req, httplib::Response& res) {
    std::string body;
    Faults faults;
    bool found = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++hits_[req.path];
      ranges_[req.path].push_back(req.get_header_value("Range"));
      lastHeaders_[req.path] = req.headers;
      if (auto f = files_.find(req.path); f != files_.end()) {
        body = f->second;
        found = true;
      }
      if (auto f = faults_.find(req.path); f != faults_.end()) faults = f->second;
    }
    if (faults.stall) {
      res.status = 200;
      res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink&) {
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return false;
      });
      return;
    }
    if (faults.redirectTo) {
      res.set_redirect(*faults.redirectTo);
      return;
    }
    if (faults.endless) {
      res.status = 200;
      res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        static const std::string block(65536, 'e');
        return !stopping_ && sink.write(block.data(), block.size());
      });
      return;
    }
    if (faults.status || !found) {
      res.status = faults.status.value_or(404);
      // Chunked, so the library never answers a Range itself; 204 and 304 carry no body at all.
      if (res.status != 204 && res.status != 304)
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
          sink.write("error page", 10);
          sink.done();
          return true;
        });
      return;
    }
    const std::string range = req.get_header_value("Range");
    size_t from = 0;
    if (!range.empty() && !faults.ignoreRange && range.rfind("bytes=", 0) == 0) {
      from = std::stoul(range.substr(6));
      if (faults.rangeStart) from = std::min(*faults.rangeStart, body.size() - 1);
      if (from >= body.size()) {
        res.status = 416;
        res.set_content("range not satisfiable", "text/plain");
        return;
      }
      res.status = 206;
      res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
                                          std::to_string(body.size()));
    } else {
      res.status = 200;
    }
    std::string part = body.substr(from);
    const size_t limit = faults.cutAfter.value_or(part.size());
    res.set_chunked_content_provider("application/octet-stream",
                                     [part = std::move(part), limit](size_t, httplib::DataSink& sink) {
                                       const size_t n = std::min(limit, part.size());
                                       if (n > 0) sink.write(part.data(), n);
                                       if (n < part.size()) return false;  // drop the connection
                                       sink.done();
                                       return true;
                                     });
  }

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
  std::map<std::string, Faults> faults_;
  std::map<std::string, int> hits_;
  std::map<std::string, std::vector<std::string>> ranges_;
  std::map<std::string, httplib::Headers> lastHeaders_;
};

}  // namespace NetTest
