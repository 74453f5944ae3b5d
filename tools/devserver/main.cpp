// halvorn-devserver: the development servers on loopback. It starts each server it is asked for,
// prints one line per server ("game-server 127.0.0.1:PORT"), and runs until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/devserver/GameServer.h"

namespace {

struct Options {
  bool help = false;
  Halvorn::DevServer::GameServer::Options game;
};

const char* Usage() {
  return "usage: halvorn-devserver [--game-port N] [--game-close-on-accept]\n"
         "  Serves on 127.0.0.1 until interrupted; port 0 (the default) takes a free port.\n"
         "  Prints one line per server started: \"game-server 127.0.0.1:PORT\".\n"
         "  --game-port N            the game-server stand-in's port\n"
         "  --game-close-on-accept   the game server closes every connection at once\n";
}

uint16_t ParsePort(const std::string& option, const std::string& text) {
  size_t used = 0;
  unsigned long v = 0;
  try {
    v = std::stoul(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || v > 65535) throw std::invalid_argument(option + " takes a port from 0 to 65535, not '" + text + "'");
  return static_cast<uint16_t>(v);
}

Options Parse(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
      return args[++i];
    };
    if (a == "--game-port")
      o.game.port = ParsePort(a, value());
    else if (a == "--game-close-on-accept")
      o.game.closeOnAccept = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else
      throw std::invalid_argument("unknown option " + a);
  }
  return o;
}

}  // namespace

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

  std::unique_ptr<Halvorn::DevServer::GameServer> game;
  try {
    game = std::make_unique<Halvorn::DevServer::GameServer>(opt.game);
  } catch (const std::exception& e) {
    std::cerr << "halvorn-devserver: game server: " << e.what() << "\n";
    return 1;
  }
  std::printf("game-server %s\n", game->Address().c_str());
  std::fflush(stdout);

  int sig = 0;
  sigwait(&stop, &sig);
  game->Stop();
  return 0;
}
