#pragma once
// The command line of halvorn-app.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Host {

struct HostOptions {
  std::optional<long> frames;     // stop after this many frames
  std::optional<double> seconds;  // stop after this much (virtual or real) time
  bool fast = false;              // virtual clock, frames as fast as possible
  bool quiet = false;             // no loading-screen display
  std::string packaged;           // packaged files (the app's streaming assets)
  std::string data;               // document folder
  std::optional<std::string> logLevel;
  bool luaApi = false;            // print the Lua interface and exit
  bool debugBuild = false;        // report a debug build
  std::optional<std::string> devLua;  // run the development runner on this Lua source folder
  bool plainLua = false;          // the scene's plain-Lua switch: sources from "LuaPlain/" win
  std::optional<std::string> gameServer;  // "HOST:PORT" of the game server the sample logs in to
  std::optional<std::string> gate, cdn;   // base URLs that replace the packaged config's gate and CDN
  std::optional<std::string> caFile;      // PEM authority HTTPS peers are checked against
  // "--sdk-answer METHOD=POLICY": how the scripted native SDK answers that method.
  std::vector<std::pair<std::string, std::string>> sdkAnswers;
  bool help = false;
};

// Parses argv; throws std::invalid_argument with a message naming the bad option.
HostOptions ParseHostOptions(const std::vector<std::string>& args, const std::string& defaultPackaged,
                             const std::string& defaultData);

const char* HostUsage();

}  // namespace Host
