/*
 * Checks what the display writes, byte for byte, by pointing it at a pipe or a pseudo-terminal and
 * reading back the other end. One scripted run of calls is replayed on both, so the plain
 * line-per-change form and the rewritten-in-place form can be compared for the same input. The
 * remaining tests call the static helpers directly: the bar drawing with fixed values, and the
 * text escaping with a table and then with random bytes whose output is decoded again as UTF-8.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <random>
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
    // Zero is the end of a pipe whose write end is closed; a negative result also covers a
    // non-blocking terminal with nothing left to read. Either one ends the loop.
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// What `drive` makes a display write into a pipe, as a terminal (`columns` wide) or not.
template <class F>
std::string ThroughAPipe(bool terminal, F drive) {
  int fds[2];
  // This text matches no expected output, so a failed pipe shows up as a failed comparison.
  if (::pipe(fds) != 0) return "no pipe";
  {
    // The inner scope ends the display before its descriptor is closed below. Nobody reads while
    // drive runs, so the output has to fit in the pipe's own buffer.
    LoadingDisplay d(fds[1], terminal, 60);
    drive(d);
  }
  ::close(fds[1]);
  // The write end must be closed by now, otherwise the last read would wait for ever instead of
  // reporting the end.
  std::string out = Drain(fds[0]);
  ::close(fds[0]);
  return out;
}

// Nine calls of which three must stay silent: the repeated Show, the repeated ShowAlert and the
// second closing Show. An alert with empty title, text and buttons closes the one on display.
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
  // Each of the 20 cells stands for 5 percent and both figures are cut, not rounded: 57.9 gives
  // 57% and 11 full cells, as 57.9 / 5 is 11.58.
  EXPECT_EQ(LoadingDisplay::Bar(57.9), "[###########---------]  57%");
  EXPECT_EQ(LoadingDisplay::Bar(250), "[####################] 100%");
  EXPECT_EQ(LoadingDisplay::Bar(-3), "[--------------------]   0%");
}

TEST(LoadingDisplayTest, OnAPipeOneLinePerChange) {
  EXPECT_EQ(ThroughAPipe(false, Drive),
            "loading [--------------------]   0% Checking the version\n"
            "alert Tips: no gate [Retry] [Contact GM] [x]\n"
            "alert: closed\n"
            "loading [##########----------]  50% Checking the version\n"
            "loading [####################] 100% Entering the game\n"
            "loading: closed\n");
}

TEST(LoadingDisplayTest, OnATerminalOneLineRewrittenInPlace) {
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw{};
  // Raw mode starts from the current settings. Without it the terminal's output processing could
  // turn "\n" into "\r\n" and the comparison would fail.
  ASSERT_EQ(::tcgetattr(slave, &raw), 0);
  ::cfmakeraw(&raw);  // bytes pass as written
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
  {
    // Neither a terminal flag nor a width is passed here, yet the terminal form is expected.
    LoadingDisplay d(slave);
    Drive(d);
  }
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  // The slave is still open, so there is no end of file to wait for; the non-blocking master makes
  // Drain stop once it is empty. In the expected text an alert overwrites the bar, ends its line,
  // and the bar is drawn again below.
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

// A log line on a terminal clears the bar, is printed, and the bar comes back below it.
TEST(LoadingDisplayTest, OnATerminalALogLineGoesAboveTheBar) {
  EXPECT_EQ(ThroughAPipe(true,
                         [](LoadingDisplay& d) {
                           // With no bar on display the line goes out plain, without a carriage
                           // return or an erase.
                           d.Print("before");
                           d.Show(true, 20, "Downloading");
                           // The text brings its own newline, and the expected output still holds
                           // just one before the bar returns.
                           d.Print("during\n");
                           d.Show(false, 0, "");
                           d.Print("after");
                         }),
            "before\n"
            "\rloading [####----------------]  20% Downloading\x1b[K"
            "\r\x1b[Kduring\nloading [####----------------]  20% Downloading\x1b[K"
            "\nloading: closed\n"
            "after\n");
}

TEST(LoadingDisplayTest, PrintableTable) {
  struct Case {
    std::string text;
    // Zero means no limit. Otherwise it counts terminal cells, not bytes: with 3 cells, the second
    // of two double-width characters would end at cell 4 and is dropped.
    size_t columns;
    std::string shown;
  } cases[] = {
      {"plain", 0, "plain"},
      {"a\nb\rc\td", 0, "a\\nb\\rc\\td"},
      {"\x1b[2J\x07\x7f", 0, "\\x1b[2J\\x07\\x7f"},
      {"c1 \xc2\x9b" "31m", 0, "c1 \\u{9b}31m"},
      {"bad \xff\xc3", 0, "bad \\xff\\xc3"},
      {"\xe5\x8a\xa0\xe8\xbd\xbd", 3, "\xe5\x8a\xa0"},  // two cells each
      {"abcdef", 4, "abcd"},
      {"ab\ncd", 3, "ab"},  // an escape is not split
      {"\xd9\x85\xd8\xb1", 1, "\xd9\x85"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadingDisplay::Printable(c.text, c.columns), c.shown) << c.text;
}

// Any bytes: what comes out has no control character, is valid UTF-8 and fits the width.
TEST(LoadingDisplayTest, PrintableOfRandomBytesIsSafe) {
  // The fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 rng(135);
  for (int round = 0; round < 3000; ++round) {
    std::string text(rng() % 40, '\0');
    // About a third of the bytes are drawn from the control range below 0x20, the others from all
    // 256 values, so escapes and broken sequences are both frequent.
    for (auto& ch : text) ch = static_cast<char>(rng() % 3 == 0 ? rng() % 0x20 : rng() % 256);
    const size_t columns = rng() % 30;
    const std::string out = LoadingDisplay::Printable(text, columns);
    size_t points = 0;
    for (size_t i = 0; i < out.size();) {
      const auto b = static_cast<unsigned char>(out[i]);
      ASSERT_TRUE(b >= 0x20 && b != 0x7f) << text;
      // The sequence length follows from the lead byte. Bytes from 0x80 to 0xC1 also get 2 here,
      // but the next check rejects them, as they cannot start a valid sequence.
      size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      ASSERT_GE(b, b < 0x80 ? 0 : 0xC2) << text;
      ASSERT_LE(i + n, out.size()) << text;
      // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
      // 0x07 for four.
      char32_t c = n == 1 ? b : b & (0x7F >> n);
      for (size_t k = 1; k < n; ++k) {
        ASSERT_EQ(static_cast<unsigned char>(out[i + k]) & 0xC0, 0x80) << text;
        c = (c << 6) | (static_cast<unsigned char>(out[i + k]) & 0x3F);
      }
      // The code points from 0x80 to 0x9F are control characters too, though their encoded bytes
      // pass the single-byte check above.
      EXPECT_FALSE(c >= 0x80 && c <= 0x9F) << text;
      ++points;  // each takes one cell at least
      i += n;
    }
    if (columns) {
      EXPECT_LE(points, columns) << text;
    }
    // Finding out at position 0 means it is a prefix of the unlimited result.
    EXPECT_EQ(LoadingDisplay::Printable(text).rfind(out, 0), 0u) << text;  // cut, nothing else
  }
}

}  // namespace
}  // namespace Host
