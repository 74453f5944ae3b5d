#pragma once
// JSON from files and the network, parsed with a bound on nesting: the parse fails past
// `MaxDepth` levels, so a small hostile document cannot exhaust the stack in the parser or in
// the recursive copies, dumps and reads that follow. Stateless; any thread.
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine {

class BoundedJson {
 public:
  static constexpr int MaxDepth = 256;

  // The document, or a discarded value (is_discarded()) when it is not JSON or nests too deep.
  template <class Json = nlohmann::json>
  static Json Parse(std::string_view text, int maxDepth = MaxDepth) {
    struct TooDeep {};
    auto bound = [maxDepth](int depth, typename Json::parse_event_t event, Json&) {
      if (depth > maxDepth && (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start))
        throw TooDeep{};
      return true;
    };
    try {
      return Json::parse(text, bound, false);
    } catch (const TooDeep&) {
      return Json(Json::value_t::discarded);
    }
  }

  // The document; throws (nlohmann's parse_error, or std::runtime_error past the bound) when it
  // is not JSON or nests too deep, for readers that report the parser's reason.
  template <class Json = nlohmann::json>
  static Json ParseOrThrow(std::string_view text, int maxDepth = MaxDepth) {
    auto bound = [maxDepth](int depth, typename Json::parse_event_t event, Json&) {
      if (depth > maxDepth && (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start))
        throw std::runtime_error("JSON nested deeper than " + std::to_string(maxDepth) + " levels");
      return true;
    };
    return Json::parse(text, bound, true);
  }

  // At most `limit` bytes of `value`'s text, for logging a rejected element.
  template <class Json>
  static std::string Prefix(const Json& value, size_t limit = 200) {
    std::string text = value.dump();
    if (text.size() > limit) text = text.substr(0, limit) + "...";
    return text;
  }
};

}  // namespace Engine
