// Util: conversions of Lua values to numbers, random numbers, and GBK byte lengths of texts.
#include <cmath>
#include <stdexcept>

#include "core/ProcessRandom.h"
#include "core/TextEncoding.h"
#include "core/Util.h"
#include "core/ValueText.h"

namespace Halvorn {

int32_t Util::Int(const Lua::Value& o) { return ValueText::ToInt32(o); }

int64_t Util::Long(const Lua::Value& o) { return ValueText::ToInt64(o); }

float Util::Float(const Lua::Value& o) {
  double v = ValueText::ToSingle(o);
  // Two decimals, a half to the even neighbour (beyond 1e16 a double has no decimals left).
  if (std::fabs(v) < 1e16) v = std::nearbyint(v * 100.0) / 100.0;
  return static_cast<float>(v);
}

int32_t Util::Random(int32_t min, int32_t max) {
  if (min > max) throw std::invalid_argument("Util.Random: min (" + std::to_string(min) + ") is greater than max (" +
                                             std::to_string(max) + ")");
  return min == max ? min : static_cast<int32_t>(ProcessRandom::Between(min, int64_t{max} - 1));
}

float Util::Random(float min, float max) { return ProcessRandom::Range(min, max); }

std::string Util::Uid(const std::string& uid) {
  const size_t last = uid.rfind('_');
  return last == std::string::npos ? uid : uid.substr(last + 1);
}

int32_t Util::GetGBLength(std::string_view utf8String) {
  const auto gbk = TextEncoding::Utf8ToGbk(utf8String);
  return gbk && gbk->size() <= INT32_MAX ? static_cast<int32_t>(gbk->size()) : -1;
}

std::string Util::GetStringByLimit(std::string_view utf8String, int32_t limit) {
  if (limit < 0) throw std::invalid_argument("Util.GetStringByLimit: negative limit " + std::to_string(limit));
  const auto gbk = TextEncoding::Utf8ToGbk(utf8String);
  if (!gbk) throw std::runtime_error("Util.GetStringByLimit: the text does not convert to GBK");
  // A text that fits is handed back as it came, also when GBK lacks some of its characters.
  if (gbk->size() <= static_cast<size_t>(limit)) return std::string(utf8String);
  auto cut = TextEncoding::GbkToUtf8(std::string_view(*gbk).substr(0, static_cast<size_t>(limit)));
  if (!cut) throw std::runtime_error("Util.GetStringByLimit: the cut text does not convert back from GBK");
  return std::move(*cut);
}

}  // namespace Halvorn
