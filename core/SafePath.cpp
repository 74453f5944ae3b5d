#include "core/SafePath.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace Halvorn {
namespace {

// Whether `inner` names something strictly below `root`, once both are made absolute and the
// links that exist along them are followed.
bool StrictlyInside(std::string_view root, std::string_view inner) {
  std::error_code ec;
  fs::path r = fs::weakly_canonical(fs::path(root), ec);
  if (ec) return false;
  fs::path p = fs::weakly_canonical(fs::path(inner), ec);
  if (ec) return false;
  auto [rootEnd, innerAt] = std::mismatch(r.begin(), r.end(), p.begin(), p.end());
  // weakly_canonical keeps a final empty component for a trailing "/": ignore it on the root.
  if (rootEnd != r.end() && !(std::next(rootEnd) == r.end() && rootEnd->empty())) return false;
  for (auto it = innerAt; it != p.end(); ++it)
    if (!it->empty()) return true;
  return false;
}

std::string Characters(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return "contains a NUL character";
  if (path.find('\\') != std::string_view::npos) return "contains a backslash";
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return "contains a \"..\" component";
    start = end + 1;
  }
  return {};
}

}  // namespace

std::string SafePath::Problem(std::string_view relative) {
  if (relative.empty()) return "is empty";
  if (relative.front() == '/') return "is absolute";
  return Characters(relative);
}

std::optional<std::string> SafePath::Join(std::string_view root, std::string_view relative) {
  if (!Problem(relative).empty() || root.empty()) return std::nullopt;
  std::string joined(root);
  if (joined.back() != '/') joined += '/';
  joined += relative;
  if (!StrictlyInside(root, joined)) return std::nullopt;
  return joined;
}

std::optional<std::string> SafePath::Within(std::string_view path, const std::vector<std::string>& roots) {
  if (path.empty() || !Characters(path).empty()) return std::nullopt;
  for (const auto& root : roots)
    if (!root.empty() && StrictlyInside(root, path)) return std::string(path);
  return std::nullopt;
}

}  // namespace Halvorn
