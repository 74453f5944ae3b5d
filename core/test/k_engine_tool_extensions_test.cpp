// KEngineToolExtensions: the collection helpers, with present and absent sources.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/KEngineToolExtensions.h"

namespace Halvorn {
namespace {

using K = KEngineToolExtensions;
using Ints = std::vector<int>;

// Checks collection helpers on small standard containers, given either directly or through a
// pointer that may be null. The pointer cases fix which helpers treat a missing source as empty
// and which throw std::invalid_argument. The tests share no state, so they can run in any order.
// Shuffle has random output, so it is judged by properties over many runs instead of by one
// expected value.
TEST(KEngineToolExtensionsTest, AddRangeTellsWhetherEveryItemWasNew) {
  std::unordered_set<int> set{1};
  EXPECT_TRUE(K::AddRange(set, Ints{2, 3}));
  // The 3 came in with the previous call, so the answer is false. The 5 stands after that
  // duplicate to show that the loop does not stop at it.
  EXPECT_FALSE(K::AddRange(set, Ints{4, 3, 5}));
  EXPECT_EQ(set, (std::unordered_set<int>{1, 2, 3, 4, 5})) << "the others are still added";
  // With no items there is none that was already present, so the answer is true.
  EXPECT_TRUE(K::AddRange(set, Ints{}));
}

TEST(KEngineToolExtensionsTest, ContainsFilterFirstAndLast) {
  const std::list<int> source{1, 2, 3, 4};
  EXPECT_TRUE(K::KContains(source, 3));
  EXPECT_FALSE(K::KContains(source, 9));
  const std::vector<std::optional<int>> withNone{1, std::nullopt};
  EXPECT_TRUE(K::KContains(withNone, std::nullopt)) << "an absent value is found";
  EXPECT_EQ(K::KFilter(source, [](int v) { return v % 2 == 0; }), (Ints{2, 4}));
  const KFilterAction<std::string, int> big = [](const std::string&, int v) { return v > 1; };
  const std::map<std::string, int> scores{{"a", 1}, {"b", 2}, {"c", 3}};
  // Filtering a map hands key and value to the predicate and gives back a map, not a list of
  // values.
  EXPECT_EQ(K::KFilter(scores, big), (std::map<std::string, int>{{"b", 2}, {"c", 3}}));
  // Zero and negative counts give nothing, and a count of 10 is cut to the four items there are.
  const std::pair<int, Ints> firsts[] = {{0, {}}, {-1, {}}, {2, {1, 2}}, {10, {1, 2, 3, 4}}};
  for (const auto& [n, want] : firsts) EXPECT_EQ(K::KFirst(source, n), want) << n;
  // The tail keeps source order: a count of 2 gives {3, 4}, not {4, 3}.
  const std::pair<int, Ints> lasts[] = {{2, {3, 4}}, {10, {1, 2, 3, 4}}, {0, {}}, {-2, {}}};
  for (const auto& [n, want] : lasts) EXPECT_EQ(K::KLast(source, n), want) << n;
  EXPECT_EQ(K::KFirstOrDefault(source), 1);
  EXPECT_EQ(K::KLastOrDefault(source), 4);
  EXPECT_EQ(K::KFirstOrDefault(Ints{}), 0);
  EXPECT_EQ(K::KLastOrDefault(std::vector<std::string>{}), "");
}

TEST(KEngineToolExtensionsTest, AbsentSourcesGiveEmptyResultsOrErrors) {
  const Ints* none = nullptr;
  EXPECT_TRUE(K::KFilter(none, [](int) { return true; }).empty());
  EXPECT_TRUE(K::KFirst(none, 3).empty());
  EXPECT_EQ(K::KFirstOrDefault(none), 0);
  EXPECT_THROW(K::KContains(none, 1), std::invalid_argument);
  EXPECT_THROW(K::KLast(none, 1), std::invalid_argument);
  // Unlike KFirstOrDefault, which answers 0 for a null source, this one throws.
  EXPECT_THROW(K::KLastOrDefault(none), std::invalid_argument);
  EXPECT_THROW(K::KToArray(none), std::invalid_argument);
  EXPECT_THROW(K::KToList(none), std::invalid_argument);
  EXPECT_THROW(K::KJoin(none, ","), std::invalid_argument);
  EXPECT_THROW(K::KUnion(none, none), std::invalid_argument);
  EXPECT_THROW(K::SubArray(none, 0, 0), std::invalid_argument);
  // A bare nullptr has no container type to deduce from, so the cast supplies it.
  EXPECT_THROW(K::Shuffle(static_cast<Ints*>(nullptr)), std::invalid_argument);
  const Ints present{7, 8};
  EXPECT_EQ(K::KLast(&present, 1), (Ints{8}));
  EXPECT_EQ(K::KFilter(&present, [](int v) { return v > 7; }), (Ints{8}));
}

TEST(KEngineToolExtensionsTest, CopiesJoinsAndUnions) {
  const std::set<int> ordered{3, 1, 2};
  EXPECT_EQ(K::KToArray(ordered), (Ints{1, 2, 3}));
  EXPECT_EQ(K::KToList(ordered), (Ints{1, 2, 3}));
  EXPECT_EQ(K::KJoin(std::vector<std::string>{"a", "b", "c"}, ","), "a,b,c");
  EXPECT_EQ(K::KJoin(std::vector<std::string>{"a"}, ","), "a");
  EXPECT_EQ(K::KJoin(std::vector<std::string>{"", "b", "", "c"}, ","), "b,,c") << "no separator while the result is empty";
  EXPECT_EQ(K::KJoin(std::vector<double>{1.5, 2}, "; "), "1.5; 2");
  EXPECT_EQ(K::KUnion(Ints{1, 2, 2}, Ints{2, 3}), (Ints{1, 2, 3}));
  const auto sameTens = [](int a, int b) { return a / 10 == b / 10; };
  // 19 falls in the same tens as 11 and 22 in the same as 25, so only 31 is added.
  EXPECT_EQ(K::KUnion(Ints{11, 25}, Ints{19, 31, 22}, sameTens), (Ints{11, 25, 31})) << "the first occurrence wins";
}

TEST(KEngineToolExtensionsTest, SubArrayStaysWithinItsSource) {
  const Ints data{0, 1, 2, 3, 4};
  EXPECT_EQ(K::SubArray(data, 1, 3), (Ints{1, 2, 3}));
  // A start equal to the size is valid as long as the length is 0.
  EXPECT_EQ(K::SubArray(data, 5, 0), Ints{});
  // Start and length are each in range, but 3 + 3 = 6 passes the size of 5.
  EXPECT_THROW(K::SubArray(data, 3, 3), std::out_of_range);
  EXPECT_THROW(K::SubArray(data, -1, 1), std::out_of_range);
  EXPECT_THROW(K::SubArray(data, 0, -1), std::out_of_range);
}

TEST(KEngineToolExtensionsTest, ShuffleIsAPermutationThatReachesEveryOrder) {
  Ints one{42};
  K::Shuffle(one);
  EXPECT_EQ(one, Ints{42});
  std::set<Ints> orders;
  // A fair shuffle misses one given order in all 600 rounds with a chance of (5/6)^600, about 1 in
  // 10^47.
  for (int i = 0; i < 600; ++i) {
    Ints v{1, 2, 3};
    K::Shuffle(v);
    Ints sorted = v;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, (Ints{1, 2, 3}));
    orders.insert(v);
  }
  EXPECT_EQ(orders.size(), 6u) << "all 3! orders come up";
}

}  // namespace
}  // namespace Halvorn
