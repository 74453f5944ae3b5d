#pragma once
// Confines paths that come from outside the program (Lua, downloaded lists, server answers,
// bundle data) to a root folder. A relative part is refused when it is empty or absolute, or
// holds a NUL, a backslash or a ".." component; a joined or given path is refused when it does
// not lie strictly inside its root, also after following the links that exist along it.
// Stateless; any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halvorn {

class SafePath {
 public:
  // Why `relative` may not be joined under a root; empty when it may.
  static std::string Problem(std::string_view relative);
  // root + "/" + relative (one "/" between them) when that stays inside `root`.
  static std::optional<std::string> Join(std::string_view root, std::string_view relative);
  // `path` itself when it lies strictly inside one of `roots` (a root itself is refused).
  static std::optional<std::string> Within(std::string_view path, const std::vector<std::string>& roots);
};

}  // namespace Halvorn
