#pragma once
// JSON from files and the network, parsed with a bound on nesting: the parse fails past
// `MaxDepth` levels, so a small hostile document cannot exhaust the stack in the parser or in
// the recursive copies, dumps and reads that follow. Stateless; any thread.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Engine {

namespace detail {

// nlohmann's document builder with a count of open objects and arrays; it stops the parse when
// one opens past the bound. (The parser's callback form would do as well, but it rescans the
// enclosing container after every value, which is quadratic in a long array of objects.)
template <class Json>
class DepthBoundBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;

 public:
  DepthBoundBuilder(Json& root, int maxDepth, bool exceptions) : Base(root, exceptions), maxDepth_(maxDepth) {}
  bool start_object(std::size_t n) { return Open() && Base::start_object(n); }
  bool start_array(std::size_t n) { return Open() && Base::start_array(n); }
  bool end_object() { return --depth_, Base::end_object(); }
  bool end_array() { return --depth_, Base::end_array(); }
  bool TooDeep() const { return tooDeep_; }

 private:
  // The outermost value is at depth 0; a value deeper than maxDepth is refused.
  bool Open() {
    tooDeep_ = depth_++ > maxDepth_;
    return !tooDeep_;
  }
  int maxDepth_;
  int depth_ = 0;
  bool tooDeep_ = false;
};

}  // namespace detail

class BoundedJson {
 public:
  static constexpr int MaxDepth = 256;

  // The document, or a discarded value (is_discarded()) when it is not JSON or nests too deep.
  template <class Json = nlohmann::json>
  static Json Parse(std::string_view text, int maxDepth = MaxDepth) {
    Json root;
    detail::DepthBoundBuilder<Json> builder(root, maxDepth, false);
    if (!Json::sax_parse(text, &builder) || builder.is_errored()) return Json(Json::value_t::discarded);
    return root;
  }

  // The document; throws (nlohmann's parse_error, or std::runtime_error past the bound) when it
  // is not JSON or nests too deep, for readers that report the parser's reason.
  template <class Json = nlohmann::json>
  static Json ParseOrThrow(std::string_view text, int maxDepth = MaxDepth) {
    Json root;
    detail::DepthBoundBuilder<Json> builder(root, maxDepth, true);
    if (!Json::sax_parse(text, &builder) || builder.is_errored()) {
      if (builder.TooDeep()) throw std::runtime_error("JSON nested deeper than " + std::to_string(maxDepth) + " levels");
      throw std::runtime_error("not JSON");
    }
    return root;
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
