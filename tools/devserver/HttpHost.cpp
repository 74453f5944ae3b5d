/*
 * Runs one HTTP or HTTPS server on a thread of its own. The owner adds its routes through server()
 * and then calls Start, which binds the port and returns once the server is running. Stop and
 * SetRefusing both end and join that thread, so a mutex keeps them apart, and neither may be
 * called from a request handler, which would wait for itself.
 */
#include "tools/devserver/HttpHost.h"

#include <chrono>
#include <map>
#include <stdexcept>

namespace Halvorn::DevServer {

Fault ParseFault(const std::string& name) {
  static const std::map<std::string, Fault> names = {
      {"none", Fault::None},
      {"404", Fault::NotFound},
      {"502", Fault::BadGateway},
      {"refuse", Fault::Refuse},
      {"delay", Fault::Delay},
      {"not-json", Fault::NotJson},
      {"unknown-update-type", Fault::UnknownUpdateType},
      {"ignore-range", Fault::IgnoreRange},
      {"416", Fault::RangeNotSatisfiable},
      {"wrong-bytes", Fault::WrongBytes},
      {"drop", Fault::DropMidBody},
      {"stall", Fault::Stall},
  };
  auto it = names.find(name);
  if (it == names.end()) throw std::invalid_argument("unknown fault \"" + name + "\"");
  return it->second;
}

HttpHost::HttpHost(const HostOptions& tls) : https_(!tls.certFile.empty()), port_(tls.port) {
  if (https_)
    server_ = std::make_unique<httplib::SSLServer>(tls.certFile.c_str(), tls.keyFile.c_str());
  else
    server_ = std::make_unique<httplib::Server>();
  if (!server_->is_valid()) throw std::runtime_error("the development server cannot use its certificate");
  server_->set_keep_alive_max_count(1);  // no idle connection holds up a stop
}

HttpHost::~HttpHost() { Stop(); }

void HttpHost::Start() {
  if (port_ == 0) port_ = server_->bind_to_any_port("127.0.0.1");
  else if (!server_->bind_to_port("127.0.0.1", port_)) port_ = -1;
  // Both ways of binding report failure as -1, so one test covers them.
  if (port_ <= 0) throw std::runtime_error("the development server cannot bind a loopback port");
  Listen();
  if (!https_) {
    // The library builds some of its parsers at their first use; one request while no other runs
    // keeps that first use on one thread.
    httplib::Client warmup("127.0.0.1", port_);
    // The CDN answers the root path before counting it, so this request does not show up in its
    // hits.
    warmup.Get("/", {{"Range", "bytes=0-"}});
  }
}

void HttpHost::Listen() {
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void HttpHost::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Set before the join, because handlers that wait in a loop watch this flag and would otherwise
  // hold the thread up.
  stopping_ = true;
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

void HttpHost::SetRefusing(bool refuse) {
  std::lock_guard<std::mutex> lock(mutex_);
  // After Stop the port is not opened again, and repeating the current state does nothing.
  if (refuse == refusing_ || stopping_) return;
  refusing_ = refuse;
  if (refuse) {
    server_->stop();
    if (thread_.joinable()) thread_.join();
    return;
  }
  // The same port is bound, so addresses already given out by Url() stay valid.
  if (!server_->bind_to_port("127.0.0.1", port_)) throw std::runtime_error("the development server cannot bind its port again");
  Listen();
}

std::string HttpHost::Url() const {
  return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

}  // namespace Halvorn::DevServer
