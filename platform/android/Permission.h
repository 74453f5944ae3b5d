#pragma once
// The engine's Android runtime permissions: the query, and the request whose answer (0 granted,
// 1 denied, 2 denied with "do not ask again") arrives on a later main-thread turn. Here the
// device's answers are set by hand (tests, the host); an unset permission is not granted and a
// request for it is granted. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace Android {

class Permission {
 public:
  static bool HasUserAuthorizedPermission(const std::string& permission) { return granted_.count(permission) != 0; }
  // Asks the player; `answer` runs later with the result (and a grant is then remembered).
  static void RequestUserPermission(const std::string& permission, std::function<void(int32_t result)> answer);
  // The player's answer to the next requests of that permission.
  static void SetAnswer(const std::string& permission, int32_t result) { answers_[permission] = result; }
  static void Reset() {
    granted_.clear();
    answers_.clear();
  }

 private:
  static inline std::set<std::string> granted_;
  static inline std::map<std::string, int32_t> answers_;
};

}  // namespace Android
