#pragma once
// The loading screen as a terminal shows it: a progress bar with its percentage and the current
// tip. On a terminal one line is rewritten in place; elsewhere (a pipe, a file) each change is a
// line of its own. An alert on the screen is a line of its own above the bar: its title, text and
// buttons, and a line when it goes.
#include <string>
#include <vector>

namespace Host {

class LoadingDisplay {
 public:
  // Writes to `fd`; whether it is a terminal decides the form.
  explicit LoadingDisplay(int fd);
  LoadingDisplay(int fd, bool terminal) : fd_(fd), terminal_(terminal) {}

  // The screen's state; nothing is written when it has not changed.
  void Show(bool open, double percent, const std::string& tip);

  // The alert on top ("" title and no buttons: none); nothing is written when it has not changed.
  void ShowAlert(const std::string& title, const std::string& content, const std::vector<std::string>& buttons);
  // "alert Tips: no gate [Retry] [Contact GM] [x]".
  static std::string AlertLine(const std::string& title, const std::string& content,
                               const std::vector<std::string>& buttons);

  // "[##########----------]  50%": 20 cells, the percentage clamped to 0..100 and floored.
  static std::string Bar(double percent);

 private:
  void Write(const std::string& text);

  int fd_;
  bool terminal_;
  bool open_ = false;
  std::string last_;
  std::string alert_;  // the alert line shown, "" for none
};

}  // namespace Host
