#pragma once
// One cpp-httplib server on 127.0.0.1, HTTP or HTTPS, on an ephemeral port, served by a thread of
// its own; the gate and the CDN of the development server are built on it. It can stop accepting
// (a refused connection) and accept again on the same port.
#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Halvorn::DevServer {

// What a test or the command line makes a server do wrong. Each server obeys the ones that mean
// something to it.
enum class Fault {
  None,
  NotFound,           // 404
  BadGateway,         // 502
  Refuse,             // the port refuses connections
  Delay,              // answer only after the set delay (longer than a client's time-out)
  NotJson,            // gate: a body that is not JSON
  UnknownUpdateType,  // gate: "UpdateType" 99
  IgnoreRange,        // CDN: 200 with the whole file to a ranged request
  RangeNotSatisfiable,  // CDN: 416
  WrongBytes,         // CDN: the file with its bytes changed
  DropMidBody,        // CDN: half the body, then the connection drops
  Stall,              // CDN: the headers, then nothing until the server stops
};

// "404", "502", "refuse", "delay", "not-json", "unknown-update-type", "ignore-range", "416",
// "wrong-bytes", "drop", "stall", "none"; std::invalid_argument for anything else.
Fault ParseFault(const std::string& name);

struct HostOptions {
  std::string certFile, keyFile;  // PEM; both empty for plain HTTP
  int port = 0;                   // 0: an ephemeral port
};

class HttpHost {
 public:
  explicit HttpHost(const HostOptions& options = {});
  ~HttpHost();
  HttpHost(const HttpHost&) = delete;
  HttpHost& operator=(const HttpHost&) = delete;

  httplib::Server& server() { return *server_; }
  // Binds and serves; the routes must be in place.
  void Start();
  void Stop();
  // Refusing stops the listener; accepting again binds the same port anew.
  void SetRefusing(bool refuse);

  int port() const { return port_; }
  bool https() const { return https_; }
  std::string Url() const;
  bool stopping() const { return stopping_; }

 private:
  void Listen();
  std::unique_ptr<httplib::Server> server_;
  bool https_ = false;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  bool refusing_ = false;
  std::mutex mutex_;
};

}  // namespace Halvorn::DevServer
