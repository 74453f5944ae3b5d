// Runs halvorn-app on the sample game, as ./run does, and checks what it printed and wrote.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/Util.h"
#include "platform/engine/Texture2D.h"
#include "platform/net/test/support/LoopbackServer.h"
#include "tools/devserver/CdnServer.h"
#include "tools/devserver/GameServer.h"
#include "tools/devserver/GateServer.h"
#include "tools/devserver/test/SampleVersions.h"

namespace {

namespace fs = std::filesystem;

struct AppRun {
  int status = -1;
  std::string output;
};

// The sample's update check asks this gate, which answers "no update".
const std::string& GateUrl() {
  static auto* gate = new Halvorn::DevServer::GateServer();
  static const std::string url = gate->Url();
  return url;
}

AppRun RunApp(const std::string& args) {
  AppRun r;
  std::string cmd = std::string(HALVORN_APP) + " " + args + " --gate " + GateUrl() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// The app with a pseudo-terminal `columns` wide as its standard output and error, as a person at
// a terminal runs it, asking `gate`; the bytes it wrote.
AppRun RunInTerminal(const std::string& args, unsigned short columns, const std::string& gate = GateUrl()) {
  AppRun r;
  const std::string cmd = std::string(HALVORN_APP) + " " + args + " --gate " + gate;
  winsize ws{};
  ws.ws_col = columns;
  ws.ws_row = 40;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return r;
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the app and its terminal are gone
    r.output.append(buf, static_cast<size_t>(n));
  }
  ::close(master);
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// What a terminal shows for `raw`: its lines, top to bottom, the last one where the cursor
// stays. Carriage return, line feed and erase-to-end are obeyed; any other escape sequence is
// counted in `otherEscapes`.
struct Screen {
  std::vector<std::u32string> lines{U""};
  int otherEscapes = 0;
  explicit Screen(const std::string& raw) {
    size_t col = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
      auto& line = lines.back();
      const auto b = static_cast<unsigned char>(raw[i]);
      if (raw.compare(i, 3, "\x1b[K") == 0) {
        line.resize(std::min(line.size(), col));
        i += 2;
      } else if (b == 0x1b) {
        ++otherEscapes;
      } else if (b == '\r') {
        col = 0;
      } else if (b == '\n') {
        lines.emplace_back();
        col = 0;
      } else if ((b & 0xC0) != 0x80) {  // one cell per code point
        if (col < line.size())
          line[col] = b;
        else
          line.push_back(b);
        ++col;
      }
    }
  }
  static std::string Ascii(const std::u32string& line) {
    std::string out;
    for (char32_t c : line) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }
};

std::string FreshData(const std::string& name) {
  const char* env = std::getenv("HALVORN_TEST_TMP");
  fs::path dir = fs::path(env && *env ? env : ::testing::TempDir()) / "host-e2e" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

TEST(HostEndToEnd, SampleGameRunsInitAndQuitsByItself) {
  const std::string data = FreshData("sample");
  // At Debug: the restart's later steps, the Lua environment's release and the bundle unloads
  // are Debug lines, and so are the second run's lines that repeat the first's.
  AppRun r = RunApp("--fast --log-level Debug --seconds 60 --data " + data);
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* line : {"Init: the sample game starts", "Init: run 1 of this process",
                           "city: 2 buildings, gold 9007199254740993, wood 120",
                           "owner Halvorn, castle level 3",
                           "storage: packaged version 1.0.0, document note 'visit 1 with version 1.0.0'",
                           "ticker: 10 frames passed", "windmill: awake on Windmill", "windmill: 30 turns",
                           "Init: 60 frames later the sample game restarts", "LoginModel: disposed",
                           "Restart 1", "deinit: the game let go of its state", "Restart 4",
                           "Init: run 2 of this process", "释放lua环境",
                           "assets: text 'Welcome to the Halvorn sample city.', texture 8x8, atlas sprite shield",
                           "assets: House(Clone) with 2 parts", "windmill: awake on House(Clone)",
                           "assets: built another House(Clone)", "assets: everything given back",
                           "assets: a pool of 2 handed out 3 houses, reused the last parked (True), keeps 3 parked",
                           "Init: 90 frames later the sample game waits for the bundle collection",
                           "GCBundle: unloaded texts/welcome", "GCBundle: unloaded ui/icons",
                           "GCBundle: unloaded atlas/icons", "Init: 240 frames later the sample game quits"})
    EXPECT_NE(r.output.find(line), std::string::npos) << "missing: " << line << "\n" << r.output;
  EXPECT_EQ(r.output.find("[exception]"), std::string::npos) << r.output;
  // The SDK's start-up request on the first frame reads the packaged configuration: the folders
  // and the search strategy are set before it.
  for (const char* line : {"the configuration bundle confs could not be loaded", "Load host_config.json error."})
    EXPECT_EQ(r.output.find(line), std::string::npos) << "unexpected: " << line << "\n" << r.output;
  // Quitting is the game's own doing: well before the 60 s budget.
  EXPECT_NE(r.output.find("halvorn-app: stopped after"), std::string::npos);
  std::ifstream note(data + "/notes/visit.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(note), {}), "visit 2 with version 1.0.0");
  // Beside each mask a preview a person can look at: opaque, larger, and not blank.
  for (const char* mask : {"alliance", "terrain", "fog_mask"}) {
    SCOPED_TRACE(mask);
    auto read = [&](const std::string& name, Engine::Texture2D& t) {
      std::ifstream in(data + "/masks/" + name, std::ios::binary);
      std::string error;
      EXPECT_TRUE(t.LoadImage(std::string(std::istreambuf_iterator<char>(in), {}), error)) << name << ": " << error;
    };
    Engine::Texture2D image, preview;
    read(std::string(mask) + ".png", image);
    read(std::string(mask) + "_preview.png", preview);
    ASSERT_GT(preview.width(), 0);
    bool opaque = true, lit = false;
    for (int y = 0; y < preview.height(); y += 3)
      for (int x = 0; x < preview.width(); x += 3) {
        const uint32_t px = preview.GetPixel32(x, y);
        opaque = opaque && (px & 0xffu) == 0xffu;
        lit = lit || (px >> 8) != 0;
      }
    EXPECT_TRUE(opaque);
    EXPECT_TRUE(lit);
    EXPECT_GE(preview.width() * preview.height(), image.width() * image.height() / 16) << "cropped, but enlarged";
  }
}

TEST(HostEndToEnd, TheLoadingScreenIsShownUnlessQuiet) {
  AppRun shown = RunApp("--fast --seconds 60 --data " + FreshData("loading"));
  EXPECT_EQ(shown.status, 0) << shown.output;
  for (const char* line : {"loading [####################] 100% Entering the game\n",
                           "alert Tips: The sample asks once [Retry] [Contact GM] [x]\n", "alert: closed\n",
                           "Loading: the player tapped Retry", "loading: closed\n"})
    EXPECT_NE(shown.output.find(line), std::string::npos) << "missing: " << line << "\n" << shown.output;
  AppRun quiet = RunApp("--fast --quiet --seconds 60 --data " + FreshData("loading-quiet"));
  EXPECT_EQ(quiet.status, 0) << quiet.output;
  EXPECT_EQ(quiet.output.find("loading ["), std::string::npos) << quiet.output;
  EXPECT_NE(quiet.output.find("Loading: closed true"), std::string::npos);  // the screen ran all the same
}

// At a terminal the bar is one line at the bottom that moves: every log line is printed above
// it, none is glued onto it, and what stays on the screen of each opening is its last state.
TEST(HostEndToEnd, AtATerminalTheBarStaysOneLineBelowTheLog) {
  AppRun r = RunInTerminal("--fast --seconds 60 --data " + FreshData("terminal"), 100);
  ASSERT_EQ(r.status, 0) << r.output;
  Screen screen(r.output);
  EXPECT_EQ(screen.otherEscapes, 0);
  int bars = 0, closed = 0;
  for (const auto& wide : screen.lines) {
    const std::string line = Screen::Ascii(wide);
    const auto at = line.find("loading [");
    if (at == 0 || line.rfind("alert ", 0) == 0) {
      EXPECT_LT(wide.size(), 100u) << line;  // log lines may wrap
    }
    EXPECT_TRUE(at == std::string::npos || at == 0) << "glued: " << line;
    bars += at == 0;
    closed += line == "loading: closed";
  }
  EXPECT_GE(closed, 2);
  EXPECT_EQ(bars, closed);  // one line per opening: the bar's last state above "loading: closed"
  // It moved in place: many states drawn, each over the one before.
  std::set<std::string> drawn;
  for (size_t at = 0; (at = r.output.find("\rloading [", at)) != std::string::npos; ++at)
    drawn.insert(r.output.substr(at + 1, 36));
  EXPECT_GE(drawn.size(), 5u);
  for (const char* line : {"Init: the sample game starts", "alert Tips: The sample asks once [Retry] [Contact GM] [x]",
                           "halvorn-app: stopped after"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line;
  // The stand-ins' traces and analytics lines are Debug lines.
  for (const char* trace : {"[native sdk] received", "SDKListener: answer received", "【AFEventFilter】", "Report Event:"})
    EXPECT_EQ(r.output.find(trace), std::string::npos) << trace;
  AppRun all = RunApp("--fast --seconds 60 --log-level All --data " + FreshData("terminal-all"));
  for (const char* trace : {"[native sdk] received", "SDKListener: answer received", "【AFEventFilter】", "Report Event:"})
    EXPECT_NE(all.output.find(trace), std::string::npos) << trace;
}

// What a person running the sample at a terminal sees at the default level: the bar, the road's
// steps, warnings, errors and the sample's lines, its second run only where it differs from the
// first; the traces need --log-level Debug or All.
TEST(HostEndToEnd, AtTheDefaultLevelTheSampleShowsWhatAPersonNeeds) {
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // The road ./run takes: a gate that offers the next version, its CDN and the game server.
  Halvorn::DevServer::GameServer game;
  Halvorn::DevServer::GateServer gate;
  const std::string next = Halvorn::DevServerTest::NextVersion();
  ASSERT_FALSE(next.empty());
  gate.SetUpdateTo(next);
  Halvorn::DevServer::CdnServer cdn(HALVORN_SAMPLE_CDN);
  AppRun shown = RunInTerminal("--fast --seconds 60 --data " + FreshData("default-level") + " --game-server " +
                                   game.Address() + " --cdn " + cdn.Url(),
                               100, gate.Url());
  ASSERT_EQ(shown.status, 0) << shown.output;
  const size_t lines = Screen(shown.output).lines.size();
  std::printf("a fresh sample run at the default level: %zu screen lines\n", lines);
  // ./run adds its own two or three lines to these.
  EXPECT_LT(lines, 110u) << shown.output;
  EXPECT_NE(shown.output.find("StagedUpdate: installing version " + next), std::string::npos) << shown.output;
  EXPECT_NE(shown.output.find("login: reply 200 for request 1"), std::string::npos) << shown.output;
  // A sample that plays as it should reports no error.
  EXPECT_EQ(count(shown.output, "[error]"), 0) << shown.output;
  for (const char* line : {"loading [", "PreReleaseVersion is up to date", "Restart 1", "Init: run 1 of this process",
                           "Init: run 2 of this process", "storage: packaged version 1.0.0, document note 'visit 2",
                           "minigames: the pegboard session is done", "Init: 240 frames later the sample game quits"})
    EXPECT_GT(count(shown.output, line), 0) << "missing: " << line << "\n" << shown.output;
  // Repeated word for word by the second run, or a trace: once, or not at all.
  for (auto [line, times] : std::initializer_list<std::pair<const char*, int>>{
           {"city: 2 buildings, gold 9007199254740993", 1}, {"assets: House(Clone) with 2 parts", 1},
           {"Restart 4", 0}, {"GCBundle: unloaded", 0}, {"NotifyMgr ", 0}, {"GetLocalVersion: ", 0},
           {"HVCustomServiceModule Init", 0}, {"SetDataCache repeat key", 0}})
    EXPECT_EQ(count(shown.output, line), times) << line << "\n" << shown.output;

  AppRun all = RunInTerminal("--fast --log-level All --seconds 60 --data " + FreshData("all-levels"), 100);
  ASSERT_EQ(all.status, 0) << all.output;
  EXPECT_GT(Screen(all.output).lines.size(), 2 * lines);
  for (auto [line, times] : std::initializer_list<std::pair<const char*, int>>{
           {"city: 2 buildings, gold 9007199254740993", 2}, {"assets: House(Clone) with 2 parts", 2},
           {"Restart 4", 1}, {"NotifyMgr CleanNotification", 1}, {"HVCustomServiceModule Init", 1},
           {"GCBundle: unloaded texts/welcome", 1}, {"释放lua环境", 1}})
    EXPECT_GE(count(all.output, line), times) << line << "\n" << all.output;
}

// Texts from Lua reach the terminal with their control characters shown escaped, and the bar
// and alert lines cut to the terminal's width; a log line printed while the bar shows goes above.
TEST(HostEndToEnd, AtATerminalLuaTextsAreEscapedAndFitTheWidth) {
  const std::string root = FreshData("terminal-texts");
  fs::create_directories(root + "/src/app/init");
  std::ofstream(root + "/src/app/init/init.lua")
      << "local H = Halvorn.HULoading\n"
         "H.Open()\n"
         "H.SetLoadingTip('tip\\27[2J\\27]0;owned\\7 two\\nlines ' .. string.rep('long ', 20))\n"
         "H.setProgress(0.5)\n"
         "Halvorn.Log.Info('log line while the bar shows')\n"
         "H.AlertRetry('alert\\r\\27[31mred ' .. string.rep('wide ', 20), function() end)\n"
         "Engine.Application.Quit()\n"
         "return {}\n";
  const unsigned short columns = 40;
  AppRun r = RunInTerminal("--fast --frames 30 --dev-lua " + root + "/src --data " + root + "/data", columns);
  ASSERT_EQ(r.status, 0) << r.output;
  Screen screen(r.output);
  EXPECT_EQ(screen.otherEscapes, 0) << r.output;
  EXPECT_EQ(r.output.find('\a'), std::string::npos);
  std::string bar, alert;
  size_t logAt = 0, barAt = 0;
  for (size_t i = 0; i < screen.lines.size(); ++i) {
    const std::string line = Screen::Ascii(screen.lines[i]);
    if (line.rfind("loading [", 0) == 0 || line.rfind("alert ", 0) == 0) {
      EXPECT_LT(screen.lines[i].size(), columns) << line;
    }
    if (line.rfind("loading [", 0) == 0) bar = line, barAt = i;
    if (line.rfind("alert ", 0) == 0) alert = line;
    if (line.find("log line while the bar shows") != std::string::npos) logAt = i;
  }
  EXPECT_EQ(bar, "loading [##########----------]  50% tip");  // "\x1b[2J..." cut at the width
  EXPECT_EQ(alert.rfind("alert Tips: alert\\r\\x1b[31mred wid", 0), 0u) << alert;
  EXPECT_GT(barAt, logAt);  // the bar below the log line
  // Through a pipe nothing is cut, and the escapes are whole.
  AppRun piped = RunApp("--fast --frames 30 --dev-lua " + root + "/src --data " + root + "/data2");
  EXPECT_NE(piped.output.find("loading [##########----------]  50% tip\\x1b[2J\\x1b]0;owned\\x07 two\\nlines long long "),
            std::string::npos)
      << piped.output;
}

TEST(HostEndToEnd, FailingInitMakesTheHostFail) {
  const std::string root = FreshData("broken");
  fs::copy(HALVORN_SAMPLE_PACKAGED, root + "/packaged", fs::copy_options::recursive);
  // The plain Lua folder wins over the bundles when the scene's switch is on.
  fs::create_directories(root + "/packaged/LuaPlain");
  std::ofstream(root + "/packaged/LuaPlain/init.lua") << "error('broken on purpose')\n";
  AppRun r = RunApp("--fast --plain-lua --seconds 60 --packaged " + root + "/packaged --data " + root + "/data");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("Lua module \"Init\" failed"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("broken on purpose"), std::string::npos) << r.output;
}

TEST(HostEndToEnd, AFailedStartEndsTheHostWithItsCause) {
  const std::string root = FreshData("no-version");
  fs::copy(HALVORN_SAMPLE_PACKAGED, root + "/packaged", fs::copy_options::recursive);
  fs::remove(root + "/packaged/version.txt");
  AppRun r = RunApp("--fast --frames 50 --packaged " + root + "/packaged --data " + root + "/data");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("halvorn-app: start-up failed: Main.Start: Not exist StreamingAssets path: version.txt"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("halvorn-app: stopped after"), std::string::npos) << r.output;
}

// The development runner: a failing first module ends the host; a file changed under the
// folder given is handed to "hotfix"; frames are paced, not spun.
TEST(HostEndToEnd, DevelopmentRunnerFailsOnItsInit) {
  const std::string root = FreshData("dev-broken");
  fs::create_directories(root + "/src/app/init");
  std::ofstream(root + "/src/app/init/init.lua") << "Halvorn.Log.Error('said exactly once')\n"
                                                     "error('dev init broken on purpose')\n";
  AppRun r = RunApp("--fast --frames 20 --dev-lua " + root + "/src --data " + root + "/data");
  EXPECT_EQ(r.status, 1) << r.output;
  // Each error line is printed once.
  const auto first = r.output.find("said exactly once");
  ASSERT_NE(first, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("said exactly once", first + 1), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("halvorn-app: start-up failed: LuaTest.Start: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("dev init broken on purpose"), std::string::npos) << r.output;
}

TEST(HostEndToEnd, DevelopmentRunnerReloadsFilesChangedInItsFolder) {
  const std::string root = FreshData("dev-reload");
  fs::create_directories(root + "/src/app/init");
  std::ofstream(root + "/src/app/init/init.lua")
      << "function hotfix(name) print('hotfix got ' .. name) io.stdout:flush() Engine.Application.Quit() end\n"
         "return {}\n";
  std::ofstream(root + "/src/game.lua") << "return 1\n";
  const std::string cmd = std::string(HALVORN_APP) + " --seconds 20 --dev-lua " + root + "/src --data " + root + "/data 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  std::string output;
  bool changed = false;
  char line[4096];
  while (std::fgets(line, sizeof line, p)) {
    output += line;
    // Once the watcher is in place (it names its folder when it is), change a file under it.
    const auto created = output.find("create directory watcher");
    if (!changed && created != std::string::npos && output.find(root + "/src/", created) != std::string::npos) {
      std::ofstream(root + "/src/game.lua") << "return 2\n";
      changed = true;
    }
  }
  int st = pclose(p);
  ASSERT_TRUE(changed) << output;
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << output;
  EXPECT_NE(output.find("hotfix got game"), std::string::npos) << output;
  // Quit by the reload, well inside the budget, at the paced 30 frames a second: far fewer
  // frames than an unpaced loop would run in that time.
  auto at = output.find("halvorn-app: stopped after ");
  ASSERT_NE(at, std::string::npos) << output;
  const long frames = std::stol(output.substr(at + 27));
  const double seconds = std::stod(output.substr(output.find('(', at) + 1));
  EXPECT_LE(frames, seconds * 30 + 10) << output;
}

TEST(HostEndToEnd, LuaFetchesTheOnDemandFilesOfThePackagedList) {
  const std::string root = FreshData("dynamic");
  const std::string packaged = root + "/packaged", bundles = "Bundles/Android/";
  fs::copy(HALVORN_SAMPLE_PACKAGED, packaged, fs::copy_options::recursive);
  NetTest::LoopbackServer cdn;
  // The development stage's CDN is the test's own server.
  std::ifstream in(packaged + "/config.json");
  const std::string config(std::istreambuf_iterator<char>(in), {});
  in.close();
  std::ofstream(packaged + "/config.json") << std::regex_replace(
      config, std::regex(R"("Hotupdate": "[^"]*")"), "\"Hotupdate\": \"" + cdn.Url("cdn") + "\"");
  const std::string hello = std::string(3000, 'h') + "ello", sound = "bank";
  const std::string helloMd5 = Halvorn::Util::md5(hello), soundMd5 = Halvorn::Util::md5(sound);
  std::ofstream(packaged + "/" + bundles + "dynamicres_version_list", std::ios::binary)
      << Halvorn::Util::Zip("hello.bytes=" + helloMd5 + "=" + std::to_string(hello.size()) + "\nsoundbanks/a.bnk=" +
                            soundMd5 + "=4\n");
  // The installed version (1.0.0) names the CDN folder.
  const std::string served = "cdn/1.0/" + bundles + "dynamicres/";
  cdn.Put(served + "hello.bytes." + helloMd5, hello);
  cdn.Put(served + "soundbanks/a.bnk." + soundMd5, sound);
  fs::create_directories(packaged + "/LuaPlain");
  std::ofstream(packaged + "/LuaPlain/init.lua") << "Halvorn.Util.DownloadAllDynamicFiles()\n"
                                                    "print('on-demand files asked for')\n"
                                                    "return {}\n";
  AppRun r = RunApp("--plain-lua --frames 60 --packaged " + packaged + " --data " + root + "/data");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("on-demand files asked for"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("nothing handles this switch"), std::string::npos) << r.output;
  std::ifstream got(root + "/data/" + bundles + "dynamicres/hello.bytes", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(got), {}), hello) << r.output;
  // Sound banks are fetched only when the game asks for one.
  EXPECT_EQ(cdn.Hits(served + "soundbanks/a.bnk." + soundMd5), 0);
  EXPECT_FALSE(fs::exists(root + "/data/" + bundles + "dynamicres/soundbanks/a.bnk"));
}

TEST(HostEndToEnd, ADamagedPreferenceStoreIsReportedAndReplaced) {
  const std::string root = FreshData("damaged-prefs");
  fs::create_directories(root + "/data-cache");
  std::ofstream(root + "/data-cache/prefs.sqlite") << std::string(4096, 'x');
  AppRun r = RunApp("--fast --frames 5 --data " + root + "/data");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("halvorn-app: the preference store '"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("was damaged: moved aside to '"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::exists(root + "/data-cache/prefs.sqlite.damaged"));
  EXPECT_GT(fs::file_size(root + "/data-cache/prefs.sqlite"), 0u) << "a fresh store in its place";
}

TEST(HostEndToEnd, TheTimeBudgetEndsAnEndlessLuaCall) {
  const std::string root = FreshData("endless");
  fs::create_directories(root + "/src/app/init");
  std::ofstream(root + "/src/app/init/init.lua") << "local n = 0\nwhile true do n = n + 1 end\n";
  AppRun r = RunApp("--seconds 1 --dev-lua " + root + "/src --data " + root + "/data");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("halvorn-app: the time budget of 1 s was spent inside a Lua call"), std::string::npos)
      << r.output;
}

TEST(HostEndToEnd, LuaApiListsTheFrameworkClasses) {
  AppRun r = RunApp("--lua-api");
  EXPECT_EQ(r.status, 0);
  for (const char* name : {"Halvorn.Main", "GotoGame", "Halvorn.Log", "Halvorn.LuaModule", "CreateByNew"})
    EXPECT_NE(r.output.find(name), std::string::npos) << name << "\n" << r.output;
}

// The SDK start-up request of the first frame already sees the gate's pre-release switch.
TEST(HostEndToEnd, APreReleaseBuildStartsTheSdkInAdvanceMode) {
  const std::string root = FreshData("pre-release");
  fs::copy(HALVORN_SAMPLE_PACKAGED, root + "/packaged", fs::copy_options::recursive);
  std::ifstream in(root + "/packaged/config.json");
  std::string config((std::istreambuf_iterator<char>(in)), {});
  in.close();
  const std::string from = R"("IsPreRelease": "false")";
  const size_t at = config.find(from);
  ASSERT_NE(at, std::string::npos) << config;
  config.replace(at, from.size(), R"("IsPreRelease": "true")");
  std::ofstream(root + "/packaged/config.json") << config;
  // The stand-in's call traces are Debug lines.
  AppRun r = RunApp("--fast --quiet --frames 20 --log-level Debug --packaged " + root + "/packaged --data " + root +
                    "/data");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("[native sdk] received requestABServer(advance)"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("requestABServer(Release)"), std::string::npos) << r.output;
}

// A tester's answer policy: the sample answers a failing login well; the login relay and the
// avatar loader work whatever the login does.
TEST(HostEndToEnd, TheSampleAnswersAFailedLoginAndUsesTheRelayAndTheAvatar) {
  AppRun r = RunApp("--fast --quiet --seconds 60 --sdk-answer requestLogin=failure:40001 --data " +
                    FreshData("sdk-failure"));
  EXPECT_EQ(r.status, 0) << r.output;
  for (const char* line : {"sdk login: onHalvLoginFailed failed with code 40001", "sdk login: Login statusCode 0",
                           "sdk login: the login failed, trying once more",
                           "sdk login: still failing; the game goes on as a guest without purchases",
                           "sdk relay: platform login answered, account scripted-account-0001",
                           "sdk: avatar shown in a loader, 3x3, one cached texture: True"})
    EXPECT_NE(r.output.find(line), std::string::npos) << "missing: " << line << "\n" << r.output;
  EXPECT_EQ(r.output.find("SkuDetail"), std::string::npos) << r.output;  // no purchase flow after a failed login
  AppRun bad = RunApp("--frames 1 --sdk-answer requestLogin=sometimes");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.output.find("--sdk-answer takes METHOD=POLICY"), std::string::npos) << bad.output;
}

TEST(HostEndToEnd, UnknownOptionIsAnError) {
  AppRun r = RunApp("--nonsense");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("unknown option --nonsense"), std::string::npos) << r.output;
}

}  // namespace
