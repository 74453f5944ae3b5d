#pragma once
// One entry of a version list: a file, where to fetch it, what it must hash to.
#include <cstdint>
#include <string>

namespace Halvorn {

struct FileVersion {
  std::string Name;  // relative to the list's root
  std::string Url;
  std::string MD5;   // 32 lower-case hexadecimal digits
  int64_t Size = 0;
  int32_t Priority = 0;  // download order key, 0 from the list reader
};

}  // namespace Halvorn
