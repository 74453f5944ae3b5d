/*
 * Plays the update gate over HTTP with two POST routes, one that stores event reports and one that
 * answers update checks. A check is stored first, then answered from a copy of the scripted
 * decision, which a set target version and the current fault may alter on the way out. The setters
 * and the handlers share one mutex, held only while values are copied or stored.
 */
#include "tools/devserver/GateServer.h"

#include <chrono>
#include <thread>

#include "hotupdate/Version.h"
#include "platform/engine/BoundedJson.h"

namespace Halvorn::DevServer {

namespace {

// The answer of a gate that offers `target`: a hot update to a device below it, none to others.
void Decide(nlohmann::json& decision, const std::string& target, const std::string& body) {
  const auto request = Engine::BoundedJson::Parse(body);
  std::string asked;
  // The order of the tests matters: a const JSON object must not be indexed by a key it lacks, and
  // reading a non-string as a string throws.
  if (request.is_object() && request.contains("version") && request["version"].is_string())
    asked = request["version"].get<std::string>();
  // Equal versions are not below, so with target "1.2.0" a request naming "1.2.0" gets type 0 and
  // its own version back.
  if (Version(asked) < Version(target)) {
    decision["UpdateType"] = 3;
    decision["target"] = target;
  } else {
    decision["UpdateType"] = 0;
    decision["target"] = asked;
  }
}

}  // namespace

GateServer::GateServer(const HostOptions& tls)
    : host_(tls), decision_({{"isWhiteDevice", false}, {"UpdateType", 0}, {"target", "1.0.0"}, {"preDownload", ""}, {"country", ""}}) {
  host_.server().Post("/auth/reportevent", [this](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      reports_.push_back(req.body);
    }
    res.set_content(R"({"code":0})", "application/json");
  });
  host_.server().Post("/auth/checkupdate", [this](const httplib::Request& req, httplib::Response& res) {
    Fault fault;
    nlohmann::json decision;
    int delay;
    std::string updateTo;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Stored before the fault is applied, so Checks() also counts the requests that got an error
      // or a late answer.
      bodies_.push_back(req.body);
      fault = fault_;
      decision = decision_;
      delay = delayMs_;
      updateTo = updateTo_;
    }
    // Runs before the switch, so the unknown-type fault replaces the type chosen here but keeps
    // the target.
    if (!updateTo.empty()) Decide(decision, updateTo, req.body);
    switch (fault) {
      case Fault::NotFound:
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
      case Fault::BadGateway:
        res.status = 502;
        res.set_content("bad gateway", "text/plain");
        return;
      case Fault::NotJson:
        res.set_content("<html>maintenance</html>", "text/html");
        return;
      case Fault::UnknownUpdateType:
        decision["UpdateType"] = 99;
        break;
      case Fault::Delay:
        for (int waited = 0; waited < delay && !host_.stopping(); waited += 10)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        break;
      default:
        break;
    }
    res.set_content(decision.dump(), "application/json");
  });
  host_.Start();
}

// The decision should be a JSON object, since members are set in its copy by key, which throws for
// an array, a string or a number.
void GateServer::SetDecision(nlohmann::json decision) {
  std::lock_guard<std::mutex> lock(mutex_);
  decision_ = std::move(decision);
}

void GateServer::SetUpdateTo(std::string target) {
  std::lock_guard<std::mutex> lock(mutex_);
  updateTo_ = std::move(target);
}

void GateServer::SetFault(Fault fault) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fault_ = fault;
  }
  // Outside the lock, as refusing waits for running handlers and those may be waiting for mutex_.
  host_.SetRefusing(fault == Fault::Refuse);
}

void GateServer::SetDelayMs(int ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  delayMs_ = ms;
}

std::vector<std::string> GateServer::Bodies() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bodies_;
}

std::vector<std::string> GateServer::Reports() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reports_;
}

int GateServer::Checks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(bodies_.size());
}

}  // namespace Halvorn::DevServer
