#pragma once
// Code points as "0628 FE8F ..." for readable test failures.
#include <cstdio>
#include <string>

#include "ui/TextCodePoints.h"

namespace RtlTest {

inline std::string Hex(const std::u32string& s) {
  std::string out;
  char buf[16];
  for (char32_t c : s) {
    std::snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

inline std::string Hex(const std::string& utf8) { return Hex(Halvorn::UI::TextCodePoints::FromUtf8(utf8)); }

}  // namespace RtlTest
