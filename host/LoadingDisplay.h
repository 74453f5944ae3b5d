#pragma once
// The loading screen as a terminal shows it, together with the log: a progress bar with its
// percentage and the current tip. On a terminal the bar is one line at the bottom, rewritten in
// place: a log line clears it, is printed, and the bar is drawn again below it; an alert is
// printed the same way. Elsewhere (a pipe, a file) each change is a line of its own. Tip and alert
// texts come from Lua: control characters are shown escaped, and on a terminal the bar and alert
// lines are cut to its width. Thread-safe: log lines may come from any thread.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

class LoadingDisplay {
 public:
  // Writes to `fd`; whether it is a terminal decides the form.
  explicit LoadingDisplay(int fd);
  // `columns` 0: the terminal's own width (80 when it does not say).
  LoadingDisplay(int fd, bool terminal, size_t columns = 0) : fd_(fd), terminal_(terminal), columns_(columns) {}

  // The screen's state; nothing is written when it has not changed.
  void Show(bool open, double percent, const std::string& tip);

  // The alert on top ("" title and no buttons: none); nothing is written when it has not changed.
  void ShowAlert(const std::string& title, const std::string& content, const std::vector<std::string>& buttons);
  // "alert Tips: no gate [Retry] [Contact GM] [x]".
  static std::string AlertLine(const std::string& title, const std::string& content,
                               const std::vector<std::string>& buttons);

  // A log line (one or more lines of text; a final newline is optional), above the bar.
  void Print(std::string_view text);

  // "[##########----------]  50%": 20 cells, the percentage clamped to 0..100 and floored.
  static std::string Bar(double percent);
  // `text` with control characters and broken UTF-8 escaped ("\n", "\x1b"), cut to `columns`
  // terminal cells (0: no limit; wide East Asian characters take two).
  static std::string Printable(std::string_view text, size_t columns = 0);

 private:
  void Write(const std::string& text);
  size_t Columns() const;
  std::string Fit(const std::string& line) const;  // cut to the width on a terminal

  std::mutex mutex_;
  int fd_;
  bool terminal_;
  size_t columns_;
  bool open_ = false;
  std::string last_;   // the bar line shown
  std::string alert_;  // the alert line shown, "" for none
};

}  // namespace Host
