#pragma once
// The development game gate: answers POST "/auth/checkupdate" with a scripted decision (a JSON
// object) and keeps every request body it got; faults make it answer 404 or 502, refuse, answer
// late, answer something that is not JSON, or announce an unknown "UpdateType". It can also
// decide by the version a request names, as a gate with a newer resource version does. Loopback
// only, on an ephemeral port. Any thread.
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/devserver/HttpHost.h"

namespace Halvorn::DevServer {

class GateServer {
 public:
  explicit GateServer(const HostOptions& tls = {});
  // Stops serving before the state the handlers use goes away.
  ~GateServer() { host_.Stop(); }

  // The reply to the next checks; by default no update at version "1.0.0".
  void SetDecision(nlohmann::json decision);
  // From now on a request whose "version" is below `target` gets a hot update to it (UpdateType
  // 3, "target" `target`), any other no update ("UpdateType" 0, "target" its own version); the
  // other members come from the decision. "" goes back to the decision as it is.
  void SetUpdateTo(std::string target);
  void SetFault(Fault fault);
  void SetDelayMs(int ms);

  std::vector<std::string> Bodies() const;
  // Bodies of the event reports ("/auth/reportevent"), answered with {"code":0}.
  std::vector<std::string> Reports() const;
  int Checks() const;
  std::string Url() const { return host_.Url(); }
  int port() const { return host_.port(); }
  void Stop() { host_.Stop(); }

 private:
  HttpHost host_;
  mutable std::mutex mutex_;
  nlohmann::json decision_;
  std::string updateTo_;
  Fault fault_ = Fault::None;
  int delayMs_ = 6000;
  std::vector<std::string> bodies_;
  std::vector<std::string> reports_;
};

}  // namespace Halvorn::DevServer
