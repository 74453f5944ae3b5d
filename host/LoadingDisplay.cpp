#include "host/LoadingDisplay.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Host {

LoadingDisplay::LoadingDisplay(int fd) : LoadingDisplay(fd, isatty(fd) == 1) {}

std::string LoadingDisplay::Bar(double percent) {
  const int whole = static_cast<int>(std::floor(std::clamp(std::isnan(percent) ? 0.0 : percent, 0.0, 100.0)));
  const int cells = whole / 5;
  char pct[8];
  std::snprintf(pct, sizeof pct, "%3d%%", whole);
  return "[" + std::string(cells, '#') + std::string(20 - cells, '-') + "] " + pct;
}

void LoadingDisplay::Show(bool open, double percent, const std::string& tip) {
  if (!open) {
    if (open_) Write(terminal_ ? "\nloading: closed\n" : "loading: closed\n");
    open_ = false;
    last_.clear();
    alert_.clear();
    return;
  }
  const std::string line = "loading " + Bar(percent) + (tip.empty() ? "" : " " + tip);
  if (open_ && line == last_) return;
  open_ = true;
  last_ = line;
  // \r and erase-to-end rewrite the line in place.
  Write(terminal_ ? "\r" + line + "\x1b[K" : line + "\n");
}

std::string LoadingDisplay::AlertLine(const std::string& title, const std::string& content,
                                     const std::vector<std::string>& buttons) {
  std::string line = "alert " + title + ": " + content;
  for (const auto& b : buttons) line += " [" + b + "]";
  return line;
}

void LoadingDisplay::ShowAlert(const std::string& title, const std::string& content,
                               const std::vector<std::string>& buttons) {
  const bool none = title.empty() && content.empty() && buttons.empty();
  const std::string line = none ? "" : AlertLine(title, content, buttons);
  if (line == alert_) return;
  const std::string text = line.empty() ? "alert: closed" : line;
  alert_ = line;
  // On a terminal the alert takes the bar's line and the bar is drawn again below it.
  if (terminal_)
    Write("\r" + text + "\x1b[K\n" + (open_ ? last_ + "\x1b[K" : ""));
  else
    Write(text + "\n");
}

void LoadingDisplay::Write(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n <= 0) return;  // a closed output loses the display, nothing else
    done += static_cast<size_t>(n);
  }
}

}  // namespace Host
