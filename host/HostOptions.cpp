/*
 * Turns the argument list into a HostOptions in one left-to-right pass and holds the usage text.
 * Options that take a value pull it through a helper that moves the loop's index, and numeric ones
 * then go through a strict number check. Any unusable argument ends the parse with
 * std::invalid_argument, so a caller gets either a complete set of options or none. Nothing is
 * applied here: folders, log level names and files are left for the caller to check.
 */
#include "host/HostOptions.h"

#include <algorithm>
#include <stdexcept>

#include "platform/android/ScriptedNativeSdk.h"

namespace Host {

namespace {

// Advances the caller's index, so the parse loop steps over the value it has just consumed. The
// next argument is taken as it stands, even if it begins with "--". The result refers into args
// and lives as long as that vector.
const std::string& Value(const std::vector<std::string>& args, size_t& i) {
  if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
  return args[++i];
}

// parse has the shape of std::stol and std::stod: it returns the value and stores how many
// characters it consumed.
template <class T, class Parse>
T Number(const std::string& option, const std::string& text, Parse parse) {
  size_t used = 0;
  T value{};
  try {
    value = parse(text, &used);
  } catch (const std::exception&) {
    // Zero can't match the size of a non-empty text, so unparsable and out-of-range input share
    // the error below.
    used = 0;
  }
  // The whole text must be consumed: "12x" parses as 12 but leaves used at 2 of 3, and is refused.
  if (used != text.size() || text.empty() || value < 0)
    throw std::invalid_argument(option + " takes a non-negative number, not '" + text + "'");
  return value;
}

}  // namespace

// The defaults go in first, so an option overrides them and a repeated one replaces its earlier
// value; only --sdk-answer accumulates. --help does not stop the loop, so a bad option after it
// still throws.
HostOptions ParseHostOptions(const std::vector<std::string>& args, const std::string& defaultPackaged,
                             const std::string& defaultData) {
  HostOptions o;
  o.packaged = defaultPackaged;
  o.data = defaultData;
  for (size_t i = 0; i < args.size(); ++i) {
    // Stays bound to the option's name after Value moves i, which the error messages rely on.
    const std::string& a = args[i];
    if (a == "--frames")
      o.frames = Number<long>(a, Value(args, i), [](const std::string& s, size_t* n) { return std::stol(s, n); });
    else if (a == "--seconds")
      o.seconds = Number<double>(a, Value(args, i), [](const std::string& s, size_t* n) { return std::stod(s, n); });
    else if (a == "--fast")
      o.fast = true;
    else if (a == "--quiet")
      o.quiet = true;
    else if (a == "--packaged")
      o.packaged = Value(args, i);
    else if (a == "--data")
      o.data = Value(args, i);
    else if (a == "--log-level")
      o.logLevel = Value(args, i);
    else if (a == "--lua-api")
      o.luaApi = true;
    else if (a == "--debug")
      o.debugBuild = true;
    else if (a == "--dev-lua")
      o.devLua = Value(args, i);
    else if (a == "--game-server") {
      o.gameServer = Value(args, i);
      // The last colon splits host from port, so a host may itself contain colons: "[::1]:7000"
      // gives port "7000". An empty host or port is refused.
      const size_t colon = o.gameServer->rfind(':');
      if (colon == std::string::npos || colon == 0 || colon + 1 == o.gameServer->size())
        throw std::invalid_argument("--game-server takes HOST:PORT, not '" + *o.gameServer + "'");
      // Called only for its exception; the port stays inside the gameServer text.
      Number<long>(a, o.gameServer->substr(colon + 1), [](const std::string& s, size_t* n) { return std::stol(s, n); });
    } else if (a == "--gate" || a == "--cdn") {
      std::string url = Value(args, i);
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        throw std::invalid_argument(a + " takes an http:// or https:// base URL, not '" + url + "'");
      (a == "--gate" ? o.gate : o.cdn) = std::move(url);
    } else if (a == "--ca-file")
      o.caFile = Value(args, i);
    else if (a == "--sdk-answer") {
      const std::string& v = Value(args, i);
      // For "requestLogin=failure:40001" eq is 12: the method is the 12 characters before it and
      // the policy starts at 13.
      const size_t eq = v.find('=');
      const std::string method = v.substr(0, eq);
      const auto names = Android::ScriptedNativeSdk::MethodNames();
      // The npos test must come first: without a '=', eq + 1 wraps to 0 and the whole text would
      // be tried as a policy.
      if (eq == std::string::npos || std::find(names.begin(), names.end(), method) == names.end() ||
          !Android::AnswerPolicy::Parse(v.substr(eq + 1)))
        throw std::invalid_argument("--sdk-answer takes METHOD=POLICY (a native SDK method; " +
                                    std::string(Android::AnswerPolicy::Names()) + "), not '" + v + "'");
      // Kept as text, though already parsed once above; main parses it again and dereferences the
      // result unchecked, relying on this validation.
      o.sdkAnswers.emplace_back(method, v.substr(eq + 1));
    } else if (a == "--plain-lua")
      o.plainLua = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else
      throw std::invalid_argument("unknown option " + a);
  }
  return o;
}

// Printed to standard error after a failed parse and to standard output for --help. A new option
// needs its entry here as well as its branch in the parser.
const char* HostUsage() {
  return "usage: halvorn-app [--frames N] [--seconds S] [--fast] [--quiet] [--packaged DIR] [--data DIR]\n"
         "                   [--log-level All|Trace|Debug|Info|Warning|Error] [--debug] [--plain-lua]\n"
         "                   [--dev-lua DIR] [--game-server HOST:PORT] [--gate URL] [--cdn URL] [--lua-api]\n"
         "                   [--ca-file PEM]\n"
         "                   [--sdk-answer METHOD=POLICY]...\n"
         "  Runs the game in the packaged folder headless until Lua quits, N frames or S seconds.\n"
         "  --seconds   a wall-clock budget; a Lua call still running when it is spent is ended\n"
         "              (exit status 1)\n"
         "  --fast      virtual clock: frames of 1/30 s as fast as the machine runs them\n"
         "  --quiet     leave out the loading screen's progress display\n"
         "  --debug     report a debug build (Debug log level, device information)\n"
         "  --plain-lua Lua sources in LuaPlain/ (document folder, then packaged files) win over the\n"
         "              bundles; honoured in debug builds and outside production stages\n"
         "  --dev-lua   the development runner instead of the app component: no update check, runs\n"
         "              \"app/init/init\" at once, reads missing modules from DIR, hot-reloads changes\n"
         "  --game-server  the game server's address, which Lua reads as Main's data \"game_server\"\n"
         "  --gate, --cdn  base URLs of the gate and the CDN in place of the packaged config.json's\n"
         "  --ca-file   the certificate authority (PEM) HTTPS gates and CDNs are checked against,\n"
         "              in place of the system's (a staging or test authority; checks stay on)\n"
         "  --sdk-answer  how the scripted native SDK answers one of its methods, e.g.\n"
         "              requestLogin=failure:40001 or requestPay=duplicate; POLICY is one of success,\n"
         "              failure[:CODE], cancel, none, malformed, duplicate, after:N (repeatable)\n"
         "  --lua-api   print every class and member registered for Lua, then exit\n";
}

}  // namespace Host
