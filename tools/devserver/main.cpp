// halvorn-devserver: the development servers on loopback, on ephemeral ports unless a port is
// given. It starts the servers it is asked for (with none asked, the game server alone) and prints
// one flushed line per server: "game-server 127.0.0.1:PORT", "gate http://127.0.0.1:PORT",
// "gate-https https://127.0.0.1:PORT" with "ca PATH" for the authority that signed it,
// "cdn http://127.0.0.1:PORT", "cdn-https https://127.0.0.1:PORT". It runs until SIGINT or SIGTERM,
// or until its input closes when its input is a pipe or a terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/BoundedJson.h"
#include "platform/net/test/support/TestCertificates.h"
#include "tools/devserver/CdnServer.h"
#include "tools/devserver/GameServer.h"
#include "tools/devserver/GateServer.h"

namespace {

using namespace Halvorn::DevServer;

// What the command line asked for. An empty httpsDir or cdnFolder means that server is not wanted;
// an empty decision or updateTo leaves the gate's default in place.
struct Options {
  bool help = false;
  bool game = false;
  GameServer::Options gameServer;
  bool gate = false;
  std::string httpsDir, decision, updateTo, cdnFolder;
  long cdnRate = 0;  // bytes a second; 0: unthrottled
  Fault gateFault = Fault::None, cdnFault = Fault::None;
  int gatePort = 0, cdnPort = 0;
};

const char* Usage() {
  return "usage: halvorn-devserver [--game] [--game-port N] [--game-close-on-accept]\n"
         "                         [--gate] [--gate-https DIR] [--decision JSON] [--update-to VERSION]\n"
         "                         [--gate-fault NAME] [--gate-port N]\n"
         "                         [--cdn FOLDER] [--cdn-fault NAME] [--cdn-throttle BYTES] [--cdn-port N]\n"
         "  Serves on 127.0.0.1; port 0 (the default) takes a free port. With no server named, the\n"
         "  game server alone. One line per server started, e.g. \"game-server 127.0.0.1:PORT\".\n"
         "  --game                   the game-server stand-in\n"
         "  --game-close-on-accept   the game server closes every connection at once\n"
         "  --gate                   the gate; --gate-https DIR also over HTTPS (a test authority and\n"
         "                           certificate go into DIR; with --cdn, a CDN over HTTPS too)\n"
         "  --decision JSON          the gate's reply to \"/auth/checkupdate\"\n"
         "  --update-to VERSION      decide by the request's \"version\": below VERSION a hot update to\n"
         "                           it (UpdateType 3), else no update (UpdateType 0)\n"
         "  --gate-fault NAME        404, 502, refuse, delay, not-json, unknown-update-type\n"
         "  --cdn FOLDER             serve FOLDER as the CDN\n"
         "  --cdn-fault NAME         404, 502, refuse, delay, ignore-range, 416, wrong-bytes, drop, stall\n"
         "  --cdn-throttle BYTES     the CDN sends at most BYTES a second\n";
}

// Accepts the text only if the number uses all of it: "10k" stops after two characters and is
// refused. Zero, negative values and numbers too large for a long are refused as well.
long ParseCount(const std::string& option, const std::string& text) {
  size_t used = 0;
  long v = 0;
  try {
    v = std::stol(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || v <= 0) throw std::invalid_argument(option + " takes a positive number, not '" + text + "'");
  return v;
}

uint16_t ParsePort(const std::string& option, const std::string& text) {
  size_t used = 0;
  unsigned long v = 0;
  try {
    v = std::stoul(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // The range is tested before the cast, which would turn 65536 into 0. A "-1" is refused here
  // too, since stoul wraps it to a huge value.
  if (used == 0 || used != text.size() || v > 65535)
    throw std::invalid_argument(option + " takes a port from 0 to 65535, not '" + text + "'");
  return static_cast<uint16_t>(v);
}

Options Parse(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the option's value, so the loop does not read it as an option. The reference a
    // was bound before and still names the option in messages. The value is taken as it stands,
    // even when it begins with dashes.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    // The comma forms below do two things in one branch: each game option also asks for the game
    // server. The gate's and the CDN's port and fault options only store their values and start
    // nothing by themselves.
    if (a == "--game") o.game = true;
    else if (a == "--game-port") o.game = true, o.gameServer.port = ParsePort(a, value());
    else if (a == "--game-close-on-accept") o.game = true, o.gameServer.closeOnAccept = true;
    else if (a == "--gate") o.gate = true;
    else if (a == "--gate-https") o.httpsDir = value();
    else if (a == "--decision") o.decision = value();
    else if (a == "--update-to") o.updateTo = value();
    else if (a == "--gate-fault") o.gateFault = ParseFault(value());
    else if (a == "--gate-port") o.gatePort = ParsePort(a, value());
    else if (a == "--cdn") o.cdnFolder = value();
    else if (a == "--cdn-fault") o.cdnFault = ParseFault(value());
    else if (a == "--cdn-throttle") o.cdnRate = ParseCount(a, value());
    else if (a == "--cdn-port") o.cdnPort = ParsePort(a, value());
    else if (a == "--help" || a == "-h") o.help = true;
    else throw std::invalid_argument("unknown option " + a);
  }
  // Because of that, "--gate-port 8080" alone still starts just the game server.
  if (!o.gate && o.httpsDir.empty() && o.cdnFolder.empty()) o.game = true;
  return o;
}

// The end of a piped or typed input stops the program, as a signal does; an input of /dev/null
// or a file does not.
bool InputIsAPipeOrTerminal() {
  // A failing fstat, as with a closed input, counts as neither, so the program then waits for a
  // signal only.
  struct stat st {};
  return isatty(0) || (fstat(0, &st) == 0 && S_ISFIFO(st.st_mode));
}

}  // namespace

// Returns 2 for a bad command line, 1 when a server cannot be started and 0 after help or a normal
// stop. Errors go to the error stream, which leaves standard output to the lines about the
// servers.
int main(int argc, char** argv) {
  Options opt;
  try {
    opt = Parse(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "halvorn-devserver: " << e.what() << "\n" << Usage();
    return 2;
  }
  if (opt.help) {
    std::cout << Usage();
    return 0;
  }
  // Blocked before any server thread starts, so only sigwait below receives them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  // Declared outside the try block so that the servers live until main returns. If a later one
  // fails to start, the return destroys those already running, and their destructors stop them.
  std::unique_ptr<GameServer> game;
  std::unique_ptr<GateServer> gate, gateHttps;
  std::unique_ptr<CdnServer> cdn, cdnHttps;
  try {
    if (opt.game) {
      game = std::make_unique<GameServer>(opt.gameServer);
      // The constructor has already bound the port, so the address is final. The flush matters
      // when the output is a pipe, where the line would otherwise stay in the buffer while the
      // program waits.
      std::cout << "game-server " << game->Address() << std::endl;
    }
    auto configure = [&](GateServer& g) {
      // Text that does not parse throws here and ends the program with 1. The fault is set before
      // the address is printed, so a reader of that line meets the gate as configured.
      if (!opt.decision.empty()) g.SetDecision(Engine::BoundedJson::ParseOrThrow(opt.decision));
      g.SetUpdateTo(opt.updateTo);
      g.SetFault(opt.gateFault);
    };
    // Pieces of 1 KiB, paused so that they add up to the rate.
    auto throttle = [&](CdnServer& c) {
      c.SetFault(opt.cdnFault);
      // The pause is 1024 * 1000 / rate in milliseconds: 102400 bytes a second gives 10 ms after
      // each piece. Above 1024000 the division yields 0 and is raised to 1 ms, so higher rates all
      // share that pause.
      if (opt.cdnRate > 0) c.SetThrottle(1024, static_cast<int>(std::max(1L, 1024 * 1000 / opt.cdnRate)));
    };
    // Filled in by the HTTPS gate's branch and used again for the CDN, so that branch has to come
    // first.
    std::optional<NetTest::TestCertificates> certs;
    if (opt.gate) {
      gate = std::make_unique<GateServer>(HostOptions{"", "", opt.gatePort});
      configure(*gate);
      std::cout << "gate " << gate->Url() << std::endl;
    }
    if (!opt.httpsDir.empty()) {
      certs = NetTest::TestCertificates::Make(opt.httpsDir);
      // No port is passed, so the HTTPS servers take a free one whatever the port options say.
      gateHttps = std::make_unique<GateServer>(HostOptions{certs->certFile, certs->keyFile});
      configure(*gateHttps);
      std::cout << "gate-https " << gateHttps->Url() << "\nca " << certs->caFile << std::endl;
    }
    if (!opt.cdnFolder.empty()) {
      cdn = std::make_unique<CdnServer>(opt.cdnFolder, HostOptions{"", "", opt.cdnPort});
      throttle(*cdn);
      std::cout << "cdn " << cdn->Url() << std::endl;
      // True only when an HTTPS directory was given, so the second CDN needs both that option and
      // a folder.
      if (certs) {
        cdnHttps = std::make_unique<CdnServer>(opt.cdnFolder, HostOptions{certs->certFile, certs->keyFile});
        throttle(*cdnHttps);
        std::cout << "cdn-https " << cdnHttps->Url() << std::endl;
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "halvorn-devserver: " << e.what() << "\n";
    return 1;
  }

  if (InputIsAPipeOrTerminal()) {
    // Reads and drops lines until the input ends. The thread is detached because the read may
    // block for good, and a join would then keep the program from ending after a signal.
    std::thread([] {
      std::string line;
      while (std::getline(std::cin, line)) {
      }
      // Sent to the process, not raised in this thread: the signal is blocked here as well, and
      // one aimed at this thread would stay pending without waking the sigwait in main.
      kill(getpid(), SIGTERM);
    }).detach();
  }
  int sig = 0;
  // Takes the pending signal instead of running a handler, so the shutdown below is ordinary code
  // and may join threads.
  sigwait(&stop, &sig);
  // The HTTP servers are stopped by their destructors on return. The game server's destructor
  // calls Stop again, which finds the thread already joined and does nothing.
  if (game) game->Stop();
  return 0;
}
