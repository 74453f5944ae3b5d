#pragma once
// Collection helpers for framework code, named with K where they resemble the usual query
// operations: copy, filter, slice, join, shuffle and search sequences without a query library.
// A source is any range read in order; the results are new vectors (maps for the key-value
// filter). Each operation also takes its source by pointer, for callers holding an optional
// collection: a null source gives an empty result or the default value where the operation
// allows it, and std::invalid_argument elsewhere. Main thread only.
#include <algorithm>
#include <concepts>
#include <functional>
#include <iterator>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/ProcessRandom.h"
#include "core/ValueText.h"

namespace Halvorn {

// Filter callbacks: KFilterAction<T> keeps an item, KFilterAction<TKey, TValue> a key-value pair,
// when it returns true.
template <class... T>
using KFilterAction = std::function<bool(const T&...)>;

class KEngineToolExtensions {
  template <class R>
  using Item = std::ranges::range_value_t<R>;

  template <class R>
  static const R& Present(const R* source, const char* operation) {
    if (!source) throw std::invalid_argument(std::string("KEngineToolExtensions.") + operation + ": no source");
    return *source;
  }

 public:
  // Adds every item; true when all of them were new (the others are added all the same).
  template <class Set, std::ranges::input_range R>
  static bool AddRange(Set& set, const R& items) {
    bool allNew = true;
    for (const auto& item : items) allNew = set.insert(item).second && allNew;
    return allNew;
  }

  template <std::ranges::input_range R, class T>
  static bool KContains(const R& source, const T& value) {
    return std::ranges::any_of(source, [&](const auto& item) { return item == value; });
  }
  template <std::ranges::input_range R, class T>
  static bool KContains(const R* source, const T& value) {
    return KContains(Present(source, "KContains"), value);
  }

  // The items for which testAction holds, in order.
  template <std::ranges::input_range R, class F>
    requires std::predicate<F&, const Item<R>&>
  static std::vector<Item<R>> KFilter(const R& source, F&& testAction) {
    std::vector<Item<R>> out;
    for (const auto& item : source)
      if (testAction(item)) out.push_back(item);
    return out;
  }
  // A map's pairs for which testAction(key, value) holds, in a new map of the same kind.
  template <class Map, class F>
    requires std::predicate<F&, const typename Map::key_type&, const typename Map::mapped_type&>
  static Map KFilter(const Map& source, F&& testAction) {
    Map out;
    for (const auto& [key, value] : source)
      if (testAction(key, value)) out.emplace(key, value);
    return out;
  }
  template <class R, class F>
  static auto KFilter(const R* source, F&& testAction) {
    return source ? KFilter(*source, std::forward<F>(testAction)) : decltype(KFilter(*source, testAction)){};
  }

  // The first num items (all when fewer; none when num <= 0).
  template <std::ranges::input_range R>
  static std::vector<Item<R>> KFirst(const R& source, int num) {
    std::vector<Item<R>> out;
    for (const auto& item : source) {
      if (static_cast<int>(out.size()) >= num) break;
      out.push_back(item);
    }
    return out;
  }
  template <std::ranges::input_range R>
  static std::vector<Item<R>> KFirst(const R* source, int num) {
    return source ? KFirst(*source, num) : std::vector<Item<R>>{};
  }

  template <std::ranges::input_range R>
  static Item<R> KFirstOrDefault(const R& source) {
    for (const auto& item : source) return item;
    return Item<R>{};
  }
  template <std::ranges::input_range R>
  static Item<R> KFirstOrDefault(const R* source) {
    return source ? KFirstOrDefault(*source) : Item<R>{};
  }

  // The last num items in their order (all when fewer): counts the source, then reads it
  // again skipping the first count - num.
  template <std::ranges::forward_range R>
  static std::vector<Item<R>> KLast(const R& source, int num) {
    const auto count = static_cast<long long>(std::ranges::distance(source));
    long long skip = std::max(0LL, count - num);
    std::vector<Item<R>> out;
    for (const auto& item : source)
      if (skip > 0) --skip;
      else out.push_back(item);
    return out;
  }
  template <std::ranges::forward_range R>
  static std::vector<Item<R>> KLast(const R* source, int num) {
    return KLast(Present(source, "KLast"), num);
  }

  template <std::ranges::input_range R>
  static Item<R> KLastOrDefault(const R& source) {
    Item<R> last{};
    for (const auto& item : source) last = item;
    return last;
  }
  template <std::ranges::input_range R>
  static Item<R> KLastOrDefault(const R* source) {
    return KLastOrDefault(Present(source, "KLastOrDefault"));
  }

  template <std::ranges::input_range R>
  static std::vector<Item<R>> KToArray(const R& source) {
    return std::vector<Item<R>>(std::ranges::begin(source), std::ranges::end(source));
  }
  template <std::ranges::input_range R>
  static std::vector<Item<R>> KToArray(const R* source) {
    return KToArray(Present(source, "KToArray"));
  }
  template <std::ranges::input_range R>
  static std::vector<Item<R>> KToList(const R& source) {
    return KToArray(source);
  }
  template <std::ranges::input_range R>
  static std::vector<Item<R>> KToList(const R* source) {
    return KToArray(Present(source, "KToList"));
  }

  // The items of first, then of second, each kept only when the comparer finds none of the kept
  // ones equal to it (the first occurrence wins). Compares with every kept item: short lists.
  template <class T, class Eq = std::equal_to<>>
  static std::vector<T> KUnion(const std::vector<T>& first, const std::vector<T>& second, Eq comparer = {}) {
    std::vector<T> out;
    for (const auto* list : {&first, &second})
      for (const T& item : *list)
        if (std::none_of(out.begin(), out.end(), [&](const T& kept) { return comparer(kept, item); }))
          out.push_back(item);
    return out;
  }
  template <class T, class Eq = std::equal_to<>>
  static std::vector<T> KUnion(const std::vector<T>* first, const std::vector<T>* second, Eq comparer = {}) {
    return KUnion(Present(first, "KUnion"), Present(second, "KUnion"), comparer);
  }

  // The items' texts (ValueText::Of) joined by sp; the separator goes in only once the result
  // is not empty, so an empty first text gets none after it.
  template <std::ranges::input_range R>
  static std::string KJoin(const R& source, std::string_view sp) {
    std::string out;
    for (const auto& item : source) {
      if (!out.empty()) out += sp;
      out += ValueText::Of(item);
    }
    return out;
  }
  template <std::ranges::input_range R>
  static std::string KJoin(const R* source, std::string_view sp) {
    return KJoin(Present(source, "KJoin"), sp);
  }

  // Unbiased Fisher-Yates shuffle in place, drawing from the process's random engine.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    for (size_t n = list.size(); n > 1;) {
      const auto k = static_cast<size_t>(ProcessRandom::Between(0, static_cast<int64_t>(n) - 1));
      --n;
      std::swap(list[k], list[n]);
    }
  }
  template <class T>
  static void Shuffle(std::vector<T>* list) {
    if (!list) throw std::invalid_argument("KEngineToolExtensions.Shuffle: no list");
    Shuffle(*list);
  }

  // `length` items of data from `index`; std::out_of_range when they reach past its end.
  template <class T>
  static std::vector<T> SubArray(const std::vector<T>& data, int index, int length) {
    if (index < 0 || length < 0 || static_cast<size_t>(index) + static_cast<size_t>(length) > data.size())
      throw std::out_of_range("KEngineToolExtensions.SubArray: " + std::to_string(length) + " items from " +
                              std::to_string(index) + " reach past the " + std::to_string(data.size()) + " there are");
    return std::vector<T>(data.begin() + index, data.begin() + index + length);
  }
  template <class T>
  static std::vector<T> SubArray(const std::vector<T>* data, int index, int length) {
    return SubArray(Present(data, "SubArray"), index, length);
  }
};

}  // namespace Halvorn
