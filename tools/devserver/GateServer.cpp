#include "tools/devserver/GateServer.h"

#include <chrono>
#include <thread>

namespace Halvorn::DevServer {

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
    {
      std::lock_guard<std::mutex> lock(mutex_);
      bodies_.push_back(req.body);
      fault = fault_;
      decision = decision_;
      delay = delayMs_;
    }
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

void GateServer::SetDecision(nlohmann::json decision) {
  std::lock_guard<std::mutex> lock(mutex_);
  decision_ = std::move(decision);
}

void GateServer::SetFault(Fault fault) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fault_ = fault;
  }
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
