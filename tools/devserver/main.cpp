// halvorn-devserver: the development gate and CDN on loopback, on ephemeral ports, one flushed
// line per server started ("gate http://127.0.0.1:PORT", "cdn http://127.0.0.1:PORT",
// "gate-https https://127.0.0.1:PORT" with "ca PATH" for the authority that signed it). Runs until
// its standard input closes or it is told to stop (SIGINT, SIGTERM).
//
//   --gate                 start the gate
//   --gate-https DIR       also a gate over HTTPS (and, with --cdn, a CDN over HTTPS, printed as
//                          "cdn-https https://127.0.0.1:PORT"); a test authority and certificate
//                          go into DIR
//   --decision JSON        the gate's reply to "/auth/checkupdate"
//   --gate-fault NAME      404, 502, refuse, delay, not-json, unknown-update-type
//   --cdn FOLDER           serve FOLDER as the CDN
//   --cdn-fault NAME       404, 502, refuse, delay, ignore-range, 416, wrong-bytes, drop, stall
//   --gate-port N, --cdn-port N   fixed loopback ports (the sample's config.json names 7801 and
//                          7802) instead of ephemeral ones
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/net/test/support/TestCertificates.h"
#include "tools/devserver/CdnServer.h"
#include "tools/devserver/GateServer.h"

namespace {

std::atomic<bool> stop{false};  // set by a signal or by the end of the input (lock-free, so signal-safe)

void Usage() {
  std::fprintf(stderr,
               "usage: halvorn-devserver [--gate] [--gate-https DIR] [--decision JSON] [--gate-fault NAME]\n"
               "                         [--cdn FOLDER] [--cdn-fault NAME] [--gate-port N] [--cdn-port N]\n");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace Halvorn::DevServer;
  bool gate = false;
  std::string httpsDir, decision, cdnFolder;
  Fault gateFault = Fault::None, cdnFault = Fault::None;
  int gatePort = 0, cdnPort = 0;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
        return argv[++i];
      };
      if (arg == "--gate") gate = true;
      else if (arg == "--gate-https") httpsDir = value();
      else if (arg == "--decision") decision = value();
      else if (arg == "--gate-fault") gateFault = ParseFault(value());
      else if (arg == "--cdn") cdnFolder = value();
      else if (arg == "--cdn-fault") cdnFault = ParseFault(value());
      else if (arg == "--gate-port") gatePort = std::stoi(value());
      else if (arg == "--cdn-port") cdnPort = std::stoi(value());
      else throw std::invalid_argument("unknown option " + arg);
    }
    std::unique_ptr<GateServer> http, https;
    std::unique_ptr<CdnServer> cdn, cdnHttps;
    std::optional<NetTest::TestCertificates> certs;
    auto configure = [&](GateServer& g) {
      if (!decision.empty()) g.SetDecision(nlohmann::json::parse(decision));
      g.SetFault(gateFault);
    };
    if (gate) {
      http = std::make_unique<GateServer>(HostOptions{"", "", gatePort});
      configure(*http);
      std::cout << "gate " << http->Url() << std::endl;
    }
    if (!httpsDir.empty()) {
      certs = NetTest::TestCertificates::Make(httpsDir);
      https = std::make_unique<GateServer>(HostOptions{certs->certFile, certs->keyFile});
      configure(*https);
      std::cout << "gate-https " << https->Url() << "\nca " << certs->caFile << std::endl;
    }
    if (!cdnFolder.empty()) {
      cdn = std::make_unique<CdnServer>(cdnFolder, HostOptions{"", "", cdnPort});
      cdn->SetFault(cdnFault);
      std::cout << "cdn " << cdn->Url() << std::endl;
      if (certs) {
        cdnHttps = std::make_unique<CdnServer>(cdnFolder, HostOptions{certs->certFile, certs->keyFile});
        cdnHttps->SetFault(cdnFault);
        std::cout << "cdn-https " << cdnHttps->Url() << std::endl;
      }
    }
    if (!http && !https && !cdn) {
      Usage();
      return 2;
    }
    std::signal(SIGINT, [](int) { stop = true; });
    std::signal(SIGTERM, [](int) { stop = true; });
    std::thread([] {
      std::string line;
      while (std::getline(std::cin, line)) {
      }
      stop = true;
    }).detach();
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "halvorn-devserver: %s\n", e.what());
    Usage();
    return 2;
  }
  return 0;
}
