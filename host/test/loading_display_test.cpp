#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "host/LoadingDisplay.h"

namespace Host {
namespace {

// Everything readable from fd now (the writer has finished).
std::string Drain(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

void Drive(LoadingDisplay& d) {
  d.Show(true, 0, "Checking the version");
  d.Show(true, 0, "Checking the version");  // unchanged: nothing written
  d.ShowAlert("Tips", "no gate", {"Retry", "Contact GM", "x"});
  d.ShowAlert("Tips", "no gate", {"Retry", "Contact GM", "x"});  // unchanged
  d.ShowAlert("", "", {});
  d.Show(true, 50, "Checking the version");
  d.Show(true, 100, "Entering the game");
  d.Show(false, 100, "");
  d.Show(false, 0, "");  // closed already
}

TEST(LoadingDisplayTest, BarClampsAndFloors) {
  EXPECT_EQ(LoadingDisplay::Bar(0), "[--------------------]   0%");
  EXPECT_EQ(LoadingDisplay::Bar(57.9), "[###########---------]  57%");
  EXPECT_EQ(LoadingDisplay::Bar(250), "[####################] 100%");
  EXPECT_EQ(LoadingDisplay::Bar(-3), "[--------------------]   0%");
}

TEST(LoadingDisplayTest, OnAPipeOneLinePerChange) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    LoadingDisplay d(fds[1]);
    Drive(d);
  }
  ::close(fds[1]);
  EXPECT_EQ(Drain(fds[0]),
            "loading [--------------------]   0% Checking the version\n"
            "alert Tips: no gate [Retry] [Contact GM] [x]\n"
            "alert: closed\n"
            "loading [##########----------]  50% Checking the version\n"
            "loading [####################] 100% Entering the game\n"
            "loading: closed\n");
  ::close(fds[0]);
}

TEST(LoadingDisplayTest, OnATerminalOneLineRewrittenInPlace) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw{};
  ASSERT_EQ(::tcgetattr(slave, &raw), 0);
  ::cfmakeraw(&raw);  // bytes pass as written
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
  {
    LoadingDisplay d(slave);
    Drive(d);
  }
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  EXPECT_EQ(Drain(master),
            "\rloading [--------------------]   0% Checking the version\x1b[K"
            "\ralert Tips: no gate [Retry] [Contact GM] [x]\x1b[K\n"
            "loading [--------------------]   0% Checking the version\x1b[K"
            "\ralert: closed\x1b[K\n"
            "loading [--------------------]   0% Checking the version\x1b[K"
            "\rloading [##########----------]  50% Checking the version\x1b[K"
            "\rloading [####################] 100% Entering the game\x1b[K"
            "\nloading: closed\n");
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace Host
