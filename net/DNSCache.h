#pragma once
// Successful host lookups by domain, for the life of the process or until cleared, guarded by one
// lock that no caller's callback ever runs under. Any thread.
#include <cstdint>
#include <optional>
#include <string>

namespace Halvorn {

class DNSCache {
 public:
  static std::optional<std::string> Find(const std::string& domain);
  // Replaces an older entry. An empty address list is not stored.
  static void Store(const std::string& domain, const std::string& addresses);
  static void Clear();
  static int32_t Count();

  // Resolves the domain (blocking): every address in result order, each followed by "\n".
  // Raises std::runtime_error with the resolver's message when the lookup fails.
  static std::string Lookup(const std::string& domain);
};

}  // namespace Halvorn
