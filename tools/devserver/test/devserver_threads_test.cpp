// The halvorn-devserver program: one line per server started, the servers answering on the
// printed loopback ports, fault switches from the command line, and an end when its input closes.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Runs the devserver with a pipe on its standard input and another on its standard output. Read
// with Line() first, then call End() exactly once: it closes both pipes and reaps the process.
struct Program {
  pid_t pid = -1;
  FILE* out = nullptr;
  int in = -1;

  explicit Program(std::vector<std::string> args) {
    int toChild[2], fromChild[2];
    EXPECT_EQ(pipe(toChild), 0);
    EXPECT_EQ(pipe(fromChild), 0);
    pid = fork();
    if (pid == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      // The child must drop its own copy of this write end, or its standard input would never
      // reach end of file and End() would wait forever.
      close(toChild[1]);
      close(fromChild[0]);
      std::vector<char*> argv;
      static std::string exe = HALVORN_BINARY_DIR "/tools/devserver/halvorn-devserver";
      argv.push_back(exe.data());
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      // Reached only when execv failed; End() then returns 127. _exit keeps the forked copy from
      // running the test process's exit handlers or flushing its buffers.
      _exit(127);
    }
    close(toChild[0]);
    // Lets Line() see end of file once the program is gone.
    close(fromChild[1]);
    in = toChild[1];
    out = fdopen(fromChild[0], "r");
  }
  // Blocks until a line arrives. An empty result means end of output or an empty line; a line of
  // more than 511 characters comes back in pieces over several calls.
  std::string Line() {
    char buffer[512];
    if (!std::fgets(buffer, sizeof buffer, out)) return "";
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  // Closes its input and waits for the exit status.
  int End() {
    // End of input is what asks the program to stop, so this has to come before waitpid.
    close(in);
    int status = 0;
    waitpid(pid, &status, 0);
    std::fclose(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

int PortOf(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

TEST(DevServerProgram, PrintsItsServersAndServes) {
  const std::string folder = std::filesystem::temp_directory_path() / "halvorn_devserver_test";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/file.txt") << "served";
  Program p({"--gate", "--gate-fault", "502", "--cdn", folder});
  const std::string gate = p.Line(), cdn = p.Line();
  ASSERT_EQ(gate.rfind("gate http://127.0.0.1:", 0), 0u) << gate;
  ASSERT_EQ(cdn.rfind("cdn http://127.0.0.1:", 0), 0u) << cdn;
  httplib::Client g("127.0.0.1", PortOf(gate)), c("127.0.0.1", PortOf(cdn));
  auto check = g.Post("/auth/checkupdate", "{}", "application/json");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->status, 502);
  // Offset 2 skips "se" of "served", which leaves "rved" as partial content.
  auto file = c.Get("/file.txt", {{"Range", "bytes=2-"}});
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 206);
  EXPECT_EQ(file->body, "rved");
  EXPECT_EQ(c.Get("/../etc/passwd")->status, 404);
  EXPECT_EQ(p.End(), 0);
  std::filesystem::remove_all(folder);
}

TEST(DevServerProgram, HttpsServersWithTheirAuthority) {
  const std::string folder = std::filesystem::temp_directory_path() / "halvorn_devserver_https";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/f") << "secure";
  Program p({"--gate-https", folder, "--cdn", folder});
  // The lines are read in the order they are printed; here `--cdn` yields a second, HTTPS address
  // besides the plain one.
  const std::string gate = p.Line(), ca = p.Line(), cdn = p.Line(), cdnHttps = p.Line();
  ASSERT_EQ(gate.rfind("gate-https https://127.0.0.1:", 0), 0u) << gate;
  ASSERT_EQ(ca, "ca " + folder + "/ca.pem");
  ASSERT_EQ(cdn.rfind("cdn http://", 0), 0u) << cdn;
  ASSERT_EQ(cdnHttps.rfind("cdn-https https://127.0.0.1:", 0), 0u) << cdnHttps;
  httplib::SSLClient trusted("127.0.0.1", PortOf(cdnHttps));
  // ca.pem was written to the folder by the program itself, and the CDN's certificate must verify
  // against it.
  trusted.set_ca_cert_path((folder + "/ca.pem").c_str());
  trusted.enable_server_certificate_verification(true);
  auto file = trusted.Get("/f");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->body, "secure");
  httplib::SSLClient stranger("127.0.0.1", PortOf(gate));
  stranger.enable_server_certificate_verification(true);  // the system's authorities only
  // A false result means that no HTTP response came at all, unlike a response with an error
  // status.
  EXPECT_FALSE(stranger.Post("/auth/checkupdate", "{}", "application/json"));
  EXPECT_EQ(p.End(), 0);
  std::filesystem::remove_all(folder);
}

TEST(DevServerProgram, RefusesUnknownOptions) {
  Program p({"--fault-everything"});
  EXPECT_EQ(p.Line(), "");
  // Status 2 differs from the 127 of a failed execv, so a missing program can't pass for a refused
  // option.
  EXPECT_EQ(p.End(), 2);
}

}  // namespace
