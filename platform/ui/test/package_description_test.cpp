// Package descriptions as they arrive with a hot update: numbers out of range, and packages of
// many items with colliding ids and names, checked against a plain model of what must hold.
#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/GComponent.h"
#include "platform/ui/UIPackage.h"

namespace UIPackage {
namespace {

// Loaded packages are reached through static calls and so outlast a single test. Clearing them
// before and after keeps a package left by one test from answering lookups in the next.
class PackageDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override { UIPackage::RemoveAllPackages(); }
  void TearDown() override { UIPackage::RemoveAllPackages(); }
};

// The item text is pasted in as it is, without escaping, so the caller has to pass one complete
// JSON object.
std::string WithItem(const std::string& item) { return R"({"name": "N", "id": "n0000001", "items": [)" + item + "]}"; }

TEST_F(PackageDescriptionTest, IntegersOutOfRangeAreRefused) {
  // 2147483648 and -2147483649 lie one step outside int. The last value is the largest unsigned
  // 64-bit number: narrowed to int without a check it would turn into -1 and look like an ordinary
  // index.
  const char* selected[] = {"1e100", "-1e100", "2147483648", "-2147483649", "1e19", "18446744073709551615"};
  for (const char* value : selected) {
    std::string error;
    const std::string text = WithItem(R"({"id": "c", "name": "C", "type": "component",
        "controllers": [{"name": "k", "pages": ["a", "b"], "selected": )" + std::string(value) + "}]}");
    EXPECT_FALSE(UIPackage::Parse(text, error)) << value;
    EXPECT_NE(error.find("\"selected\" is out of range"), std::string::npos) << value << " -> " << error;
  }
  std::string error;
  auto package = UIPackage::Parse(WithItem(R"({"id": "c", "name": "C", "type": "component",
      "controllers": [{"name": "k", "pages": ["a", "b"], "selected": 1}]})"), error);
  ASSERT_TRUE(package) << error;
  // The same description with an index that fits must load, which shows that the refusals above
  // come from the number and not from the text around it.
  EXPECT_EQ(package->GetItem("c")->controllers.at(0).selected, 1);
}

TEST_F(PackageDescriptionTest, SizesAndPositionsBeyondAFloatSaturate) {
  std::string error;
  // All of these are finite doubles, but FLT_MAX is about 3.4e38. Converting a double beyond that
  // range to float is undefined in C++, so the value has to be clamped first. 12.5 has an exact
  // float form and must come through unchanged.
  auto package = UIPackage::Parse(WithItem(R"({"id": "c", "name": "C", "type": "component", "width": 1e300, "height": -1e300,
      "children": [{"type": "text", "name": "t", "x": 1e39, "y": -3.5e38, "scaleX": 1e308, "fontSize": 12.5}]})"), error);
  ASSERT_TRUE(package) << error;
  const auto item = package->GetItem("c");
  EXPECT_EQ(item->width, FLT_MAX);
  EXPECT_EQ(item->height, -FLT_MAX);
  const ChildSpec& child = item->children.at(0);
  EXPECT_EQ(child.x, FLT_MAX);
  EXPECT_EQ(child.y, -FLT_MAX);
  EXPECT_EQ(child.scaleX, FLT_MAX);
  EXPECT_EQ(child.fontSize, 12.5f);
}

// Random packages: ids and names drawn from small pools so that some collide, children naming
// items by id or name, some of them missing. A package loads exactly when no id or name is given
// twice and every child names an item; every item is then found by id, by name and by both urls.
TEST_F(PackageDescriptionTest, RandomPackagesLoadExactlyWhenTheirItemsAreUnique) {
  std::mt19937 random(38);
  int loaded = 0, refused = 0;
  for (int round = 0; round < 300; ++round) {
    const int count = 1 + static_cast<int>(random() % 60);
    // Every third round the pool is at most three larger than the item count, so larger packages
    // almost surely collide. In the other rounds it can exceed the count by up to 3999, which lets
    // many packages through.
    const int pool = count + static_cast<int>(random() % (round % 3 == 0 ? 4 : 4000));
    std::vector<std::pair<std::string, std::string>> items;
    std::set<std::string> ids, names;
    bool unique = true;
    for (int i = 0; i < count; ++i) {
      items.emplace_back("i" + std::to_string(random() % pool), "N" + std::to_string(random() % pool));
      // insert reports false for a value already in the set, and once unique is false it stays
      // false. Ids start with "i" and names with "N", so an id can never equal a name.
      unique = ids.insert(items.back().first).second && unique;
      unique = names.insert(items.back().second).second && unique;
    }
    std::string text = R"({"name": "R", "id": "r0000001", "items": [)";
    bool childrenFound = true;
    for (int i = 0; i < count; ++i) {
      // A child may name its own item or one that comes later in the text, so a reference can be
      // judged only once the whole item list is known. No objects are created here, so such loops
      // do no harm.
      std::string src = random() % 2 ? items[random() % count].first : items[random() % count].second;
      if (random() % 50 == 0) src = "missing";
      childrenFound = childrenFound && src != "missing";
      text += std::string(i ? "," : "") + R"({"id": ")" + items[i].first + R"(", "name": ")" + items[i].second +
              R"(", "type": "component", "children": [{"type": "component", "name": "c", "src": ")" + src + R"("}]})";
    }
    text += "]}";
    std::string error;
    // Each round adds the same package name and id without removing the previous one, so the url
    // lookups below also require a newly loaded package to take the old one's place.
    auto package = UIPackage::AddPackageFromDescription(text, &error);
    ASSERT_EQ(package != nullptr, unique && childrenFound) << text << " -> " << error;
    if (!package) {
      ++refused;
      // When a package has both faults the repeated id or name must be the one reported, so "names
      // no item" is expected only if all items are unique.
      EXPECT_NE(error.find(unique ? "names no item" : "given twice"), std::string::npos) << error;
      continue;
    }
    ++loaded;
    ASSERT_EQ(package->items().size(), static_cast<size_t>(count));
    for (const auto& [id, name] : items) {
      ASSERT_TRUE(package->GetItem(id));
      EXPECT_EQ(package->GetItem(id)->name, name);
      EXPECT_EQ(package->GetItemByName(name)->id, id);
      EXPECT_EQ(UIPackage::GetItemByURL("ui://R/" + name), package->GetItem(id));
      EXPECT_EQ(UIPackage::GetItemByURL("ui://r0000001" + id), package->GetItem(id));
    }
    EXPECT_FALSE(package->GetItem("missing"));
    EXPECT_FALSE(package->GetItemByName("missing"));
  }
  // Without these two counts the test could pass while nearly all rounds took the same branch.
  EXPECT_GT(loaded, 30);
  EXPECT_GT(refused, 30);
}

TEST_F(PackageDescriptionTest, APackageOfThirtyThousandItemsIsIndexed) {
  constexpr int kItems = 30000;
  // The closing "]}" is left off so that the same long text can be finished as a valid package and
  // later extended with a repeated item.
  std::string text = R"({"name": "Big", "id": "bg000001", "items": [)";
  // Even items are images, each odd one a component holding the image before it.
  for (int i = 0; i < kItems; ++i)
    text += std::string(i ? "," : "") + R"({"id": "i)" + std::to_string(i) + R"(", "name": "N)" + std::to_string(i) +
            (i % 2 ? R"(", "type": "component", "children": [{"type": "image", "name": "c", "src": "i)" + std::to_string(i - 1) + R"("}]})"
                   : R"(", "type": "image", "file": "f.png"})");
  std::string error;
  auto package = UIPackage::AddPackageFromDescription(text + "]}", &error);
  ASSERT_TRUE(package) << error;
  EXPECT_EQ(package->GetItemByName("N29999")->id, "i29999");
  EXPECT_EQ(package->GetItem("i0")->name, "N0");
  // 17 is odd, so this is a component, and building it also has to resolve its child image "i16"
  // among the thirty thousand.
  auto object = UIPackage::CreateObject("Big", "N17");
  ASSERT_TRUE(object);
  EXPECT_EQ(UIPackage::AddPackageFromDescription(text + R"(, {"id": "i5", "name": "again", "type": "image"}]})", &error),
            nullptr);
  EXPECT_NE(error.find("given twice"), std::string::npos) << error;
}

}  // namespace
}  // namespace UIPackage
