// The sample game's login round trip in halvorn-app against the game-server stand-in, and the
// halvorn-devserver program announcing the port it listens on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include "tools/devserver/GameServer.h"
#include "tools/devserver/GateServer.h"

namespace {

namespace fs = std::filesystem;
using Halvorn::DevServer::GameServer;

// The folder named by `name` is deleted and made again on each call, so two tests that may run
// together need different names. An unset or empty HALVORN_TEST_TMP falls back to gtest's
// temporary folder.
std::string FreshData(const std::string& name) {
  const char* env = std::getenv("HALVORN_TEST_TMP");
  fs::path dir = fs::path(env && *env ? env : ::testing::TempDir()) / "devserver-e2e" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

// Blocks until the command has ended and returns its standard output and error together. When
// popen fails, `status` keeps the caller's value, which is why the caller starts it at -1; a
// command ended by a signal also gives -1.
std::string RunCommand(const std::string& cmd, int& status) {
  std::string out;
  FILE* p = popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int st = pclose(p);
  status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

TEST(DevServerEndToEnd, SampleLogsInThroughTheGameServer) {
  GameServer server;
  Halvorn::DevServer::GateServer gate;  // "no update": the sample goes straight into the game
  int status = -1;
  // Both servers are built first because their addresses go into the command line, and they must
  // answer while this thread waits in RunCommand.
  const std::string out = RunCommand(std::string(HALVORN_APP) + " --fast --seconds 60 --data " + FreshData("login") +
                                  " --game-server " + server.Address() + " --gate " + gate.Url(),
                              status);
  EXPECT_EQ(status, 0) << out;
  for (const std::string& line : {"login: connecting to " + server.Address(), std::string("Network: connected"),
                                 std::string("login: sent request 1 ("),
                                 std::string("login: reply 200 for request 1: player Commander halvorn, session 1"),
                                 std::string("sample game quits")})
    EXPECT_NE(out.find(line), std::string::npos) << "missing: " << line << "\n" << out;
  // The connection stays up until the game ends: no drop is reported.
  for (const char* line : {"login: disconnected", "network_error_desc"})
    EXPECT_EQ(out.find(line), std::string::npos) << "unexpected: " << line << "\n" << out;
  EXPECT_EQ(out.find("[exception]"), std::string::npos) << out;
  // Comparing the whole vector also fails on a second login or any further request.
  EXPECT_EQ(server.Received(), std::vector<std::string>{"login"});
}

TEST(DevServerEndToEnd, ProgramPrintsItsAddressAndServes) {
  int pipeFd[2];
  ASSERT_EQ(pipe(pipeFd), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(pipeFd[1], STDOUT_FILENO);
    close(pipeFd[0]);
    execl(HALVORN_DEVSERVER, HALVORN_DEVSERVER, static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy of the write end closed, fgets sees end of file if the program exits
  // without printing, instead of blocking.
  close(pipeFd[1]);
  FILE* in = fdopen(pipeFd[0], "r");
  char line[256] = {};
  ASSERT_NE(fgets(line, sizeof line, in), nullptr);
  const std::string text(line);
  ASSERT_EQ(text.rfind("game-server 127.0.0.1:", 0), 0u) << text;
  const std::string port = text.substr(text.find(':') + 1, text.find('\n') - text.find(':') - 1);

  // An echo through the program.
  asio::io_context io;
  asio::ip::tcp::socket s(io);
  asio::ip::tcp::resolver r(io);
  asio::connect(s, r.resolve("127.0.0.1", port));
  asio::write(s, asio::buffer(GameServer::ClientFrame(3, "echo", "ping")));
  // The expected frame is built first because its size tells asio::read how many bytes to wait
  // for; a connection closed earlier makes the read throw.
  const std::string expected = GameServer::Frame(1, {{3, "echo", "ping"}});
  std::string got(expected.size(), '\0');
  asio::read(s, asio::buffer(got));
  EXPECT_EQ(got, expected);

  kill(pid, SIGTERM);
  int st = 0;
  waitpid(pid, &st, 0);
  // WIFEXITED is false for a process that the signal itself ended, so this holds only if the
  // program handles SIGTERM and exits with 0.
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  // Closes pipeFd[0] too, which fdopen took over; until here the program still had a reader for
  // anything it printed while stopping.
  fclose(in);
}

}  // namespace
