#pragma once
// Plays the sample game in halvorn-app through many soft restarts and measures each run from
// outside: the wall time and CPU time the process spent on it and its resident memory when the
// next run began. The sample restarts at frame 45 of each of its first N runs when the variable
// HALVORN_SAMPLE_RESTARTS is N, then plays its usual ending. A run begins where the app prints
// "Init: run K of this process".
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace Halvorn::SampleRestarts {

struct Run {
  int number = 0;
  double wallSeconds = 0;  // from its "Init" line to the next one (or to the app's end)
  double cpuSeconds = 0;   // user + system time of the process over the same span
  double rssMB = 0;        // resident memory when the next run began (at the end for the last)
};

struct Result {
  int status = -1;  // exit status, -1 when killed or not started
  std::string output;
  std::vector<Run> runs;
};

namespace detail {

inline double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; rest >> field; ++i) {  // fields 14 and 15: utime, stime
    if (i == 14 || i == 15) ticks += std::stod(field);
    if (i == 15) break;
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

inline double RssMB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

}  // namespace detail

// Runs `app` with `args` and HALVORN_SAMPLE_RESTARTS=restarts, at most
// `budgetSeconds` of wall time (then it is killed).
inline Result Play(const std::string& app, const std::vector<std::string>& args, int restarts, double budgetSeconds) {
  Result r;
  int out[2];
  if (pipe(out) != 0) return r;
  const std::string restartsText = std::to_string(restarts);
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    close(out[1]);
    setenv("HALVORN_SAMPLE_RESTARTS", restartsText.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(app.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(app.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration<double>(budgetSeconds);
  const std::regex marker(R"(Init: run (\d+) of this process)");
  auto lastWall = start;
  double lastCpu = 0;
  std::string pending;
  auto closeRun = [&](double rss) {
    if (r.runs.empty()) return;
    const auto now = Clock::now();
    const double cpu = detail::CpuSeconds(pid);
    r.runs.back().wallSeconds = std::chrono::duration<double>(now - lastWall).count();
    r.runs.back().cpuSeconds = cpu - lastCpu;
    r.runs.back().rssMB = rss;
    lastWall = now;
    lastCpu = cpu;
  };
  double lastRss = 0;
  bool killed = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000))) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    r.output.append(buf, static_cast<size_t>(n));
    pending.append(buf, static_cast<size_t>(n));
    for (size_t eol; (eol = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, eol);
      pending.erase(0, eol + 1);
      std::smatch m;
      if (!std::regex_search(line, m, marker)) continue;
      lastRss = detail::RssMB(pid);
      if (r.runs.empty()) {
        lastWall = Clock::now();
        lastCpu = detail::CpuSeconds(pid);
      } else {
        closeRun(lastRss);
      }
      r.runs.push_back({std::stoi(m[1]), 0, 0, 0});
    }
  }
  // The last run ends with the process; its memory is what it held last while it ran.
  if (!killed && !r.runs.empty()) {
    const double rss = detail::RssMB(pid);
    closeRun(rss > 0 ? rss : lastRss);
  }
  close(out[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = !killed && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace Halvorn::SampleRestarts
