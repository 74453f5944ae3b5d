#include "host/LoadingDisplay.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <unicode/utf8.h>

namespace Host {

namespace {

// Terminal cells of a code point: two for the wide East Asian ranges, else one.
size_t Cells(char32_t c) {
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                    (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                    (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

}  // namespace

LoadingDisplay::LoadingDisplay(int fd) : LoadingDisplay(fd, isatty(fd) == 1) {}

std::string LoadingDisplay::Bar(double percent) {
  const int whole = static_cast<int>(std::floor(std::clamp(std::isnan(percent) ? 0.0 : percent, 0.0, 100.0)));
  const int cells = whole / 5;
  char pct[8];
  std::snprintf(pct, sizeof pct, "%3d%%", whole);
  return "[" + std::string(cells, '#') + std::string(20 - cells, '-') + "] " + pct;
}

std::string LoadingDisplay::Printable(std::string_view text, size_t columns) {
  std::string out;
  size_t used = 0;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int64_t>(text.size());
  for (int64_t i = 0; i < length;) {
    const int64_t at = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) i = at + 1;  // each byte of a broken sequence is escaped on its own
    char esc[16] = "";
    if (c == '\n' || c == '\r' || c == '\t')
      std::snprintf(esc, sizeof esc, "\\%c", c == '\n' ? 'n' : c == '\r' ? 'r' : 't');
    else if (c < 0x20 || c == 0x7F)  // the ASCII controls, and broken bytes
      std::snprintf(esc, sizeof esc, "\\x%02x", s[at]);
    else if (c >= 0x80 && c <= 0x9F)  // the C1 controls, which terminals obey too
      std::snprintf(esc, sizeof esc, "\\u{%x}", static_cast<unsigned>(c));
    const std::string_view piece = *esc ? std::string_view(esc) : text.substr(at, i - at);
    const size_t cells = *esc || c < 0x80 ? piece.size() : Cells(c);
    if (columns && used + cells > columns) break;
    used += cells;
    out += piece;
  }
  return out;
}

size_t LoadingDisplay::Columns() const {
  if (columns_) return columns_;
  winsize ws{};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return 80;
}

// One cell short of the width: a line that fills the last cell makes some terminals wrap.
std::string LoadingDisplay::Fit(const std::string& line) const {
  return terminal_ ? Printable(line, std::max<size_t>(Columns(), 2) - 1) : line;
}

void LoadingDisplay::Show(bool open, double percent, const std::string& tip) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open) {
    if (open_) Write(terminal_ ? "\nloading: closed\n" : "loading: closed\n");
    open_ = false;
    last_.clear();
    alert_.clear();
    return;
  }
  const std::string line = Fit("loading " + Bar(percent) + (tip.empty() ? "" : " " + Printable(tip)));
  if (open_ && line == last_) return;
  open_ = true;
  last_ = line;
  // \r and erase-to-end rewrite the line in place.
  Write(terminal_ ? "\r" + line + "\x1b[K" : line + "\n");
}

std::string LoadingDisplay::AlertLine(const std::string& title, const std::string& content,
                                     const std::vector<std::string>& buttons) {
  std::string line = "alert " + Printable(title) + ": " + Printable(content);
  for (const auto& b : buttons) line += " [" + Printable(b) + "]";
  return line;
}

void LoadingDisplay::ShowAlert(const std::string& title, const std::string& content,
                               const std::vector<std::string>& buttons) {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool none = title.empty() && content.empty() && buttons.empty();
  const std::string line = none ? "" : AlertLine(title, content, buttons);
  if (line == alert_) return;
  const std::string text = line.empty() ? "alert: closed" : line;
  alert_ = line;
  // On a terminal the alert takes the bar's line and the bar is drawn again below it.
  if (terminal_)
    Write("\r" + Fit(text) + "\x1b[K\n" + (open_ ? last_ + "\x1b[K" : ""));
  else
    Write(text + "\n");
}

void LoadingDisplay::Print(std::string_view text) {
  std::string lines(text);
  if (lines.empty() || lines.back() != '\n') lines += '\n';
  std::lock_guard<std::mutex> lock(mutex_);
  // The bar makes room for the line and comes back below it.
  Write(terminal_ && open_ ? "\r\x1b[K" + lines + last_ + "\x1b[K" : lines);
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
