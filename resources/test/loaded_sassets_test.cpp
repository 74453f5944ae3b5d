// The registry of loaded assets by relative path: records, reference counts, last-use times and
// the object index, one registry per asset type.
#include "resources/LoadedSAssets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/Util.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture2D.h"

namespace Halvorn {
namespace {

using Engine::TextAsset;
using Engine::Texture2D;

// The registries are static and outlive each test, so they are emptied before and after. Time
// comes from the fixture's own clock, which makes UsedAt exact.
class LoadedSAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda reads now at each call, so a test moves time just by changing the member. It
    // holds this, so TearDown must clear the clock before the fixture is destroyed.
    Util::Clock = [this] { return now; };
    LoadedSAssets::Clean<TextAsset>();
    LoadedSAssets::Clean<Texture2D>();
  }
  void TearDown() override {
    LoadedSAssets::Clean<TextAsset>();
    LoadedSAssets::Clean<Texture2D>();
    Util::Clock = {};
  }

  // Looks in the map directly, since Get would add a reference and refresh UsedAt, changing the
  // very values being checked. Returns null for an unknown path, so dereference the result only
  // when the record is known to exist.
  static std::shared_ptr<SAsset<TextAsset>> RecordOf(const std::string& relPath) {
    auto& loaded = SAssetDict<TextAsset>::Loaded();
    auto it = loaded.find(relPath);
    return it == loaded.end() ? nullptr : it->second;
  }
  // Size of the index that lets Release find a record from the object alone. Comparing it with the
  // expected number of records exposes entries left behind.
  static size_t Indexed() { return SAssetDict<TextAsset>::index().size(); }

  std::chrono::system_clock::time_point now = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
  std::shared_ptr<TextAsset> one = std::make_shared<TextAsset>("one");
  std::shared_ptr<TextAsset> two = std::make_shared<TextAsset>("two");
};

TEST_F(LoadedSAssetsTest, AddStoresOneReferenceWithTheBundlePathOrElseTheRelativePath) {
  struct Case {
    const char* bundlePath;
    const char* stored;
  };
  // An empty bundle path is replaced by the relative path; any other is stored as given.
  const Case cases[] = {{"", "icons/one"}, {"ui/icons", "ui/icons"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bundlePath);
    LoadedSAssets::Clean<TextAsset>();
    LoadedSAssets::Add<TextAsset>("icons/one", one, c.bundlePath);
    // Fatal on failure, because record would be null and is dereferenced below.
    ASSERT_TRUE(LoadedSAssets::Contains<TextAsset>("icons/one"));
    auto record = RecordOf("icons/one");
    EXPECT_EQ(record->RelPath, "icons/one");
    EXPECT_EQ(record->Object, one);
    EXPECT_EQ(record->RefCount, 1u);
    EXPECT_EQ(record->BundlePath, c.stored);
    EXPECT_EQ(record->UsedAt, 1700000000);
  }
}

TEST_F(LoadedSAssetsTest, EachGetTakesAReferenceAndEachReleaseGivesOneBackUntilTheRecordGoes) {
  // The count goes 1 on Add, 2 on Get, then 1 and 0 over the two releases. At 0 the record and its
  // index entry both go, and that last Release still returns true.
  LoadedSAssets::Add<TextAsset>("a", one, "");
  now += std::chrono::seconds(42);
  EXPECT_EQ(LoadedSAssets::Get<TextAsset>("a"), one);
  EXPECT_EQ(RecordOf("a")->RefCount, 2u);
  // Get refreshes the time: 1700000000 plus the 42 seconds added above.
  EXPECT_EQ(RecordOf("a")->UsedAt, 1700000042);

  EXPECT_TRUE(LoadedSAssets::Release(one));
  EXPECT_TRUE(LoadedSAssets::Contains<TextAsset>("a"));
  EXPECT_EQ(RecordOf("a")->RefCount, 1u);
  EXPECT_TRUE(LoadedSAssets::Release(one));
  EXPECT_FALSE(LoadedSAssets::Contains<TextAsset>("a"));
  EXPECT_EQ(Indexed(), 0u);
  // Gone from the index too: a further release does not find it.
  EXPECT_THROW(LoadedSAssets::Release(one), std::out_of_range);
  EXPECT_FALSE(LoadedSAssets::Get<TextAsset>("a"));
  EXPECT_FALSE(LoadedSAssets::Contains<TextAsset>("a"));  // a miss stores nothing
}

TEST_F(LoadedSAssetsTest, ObjectsNeverStoredCannotBeReleased) {
  EXPECT_THROW(LoadedSAssets::Release(one), std::out_of_range);
  // A null pointer fails just as an unknown object does, while Add rejects null with a different
  // exception type.
  EXPECT_THROW(LoadedSAssets::Release(std::shared_ptr<TextAsset>()), std::out_of_range);
  EXPECT_THROW(LoadedSAssets::Add<TextAsset>("a", nullptr, ""), std::invalid_argument);
  EXPECT_FALSE(LoadedSAssets::Contains<TextAsset>("a"));
}

TEST_F(LoadedSAssetsTest, AReplacedPathForgetsItsFormerObject) {
  LoadedSAssets::Add<TextAsset>("a", one, "");
  // Raises the count to 2, so the 1 expected after the replacement shows that the new object does
  // not inherit it. References still out on the former object can no longer be given back.
  LoadedSAssets::Get<TextAsset>("a");
  LoadedSAssets::Add<TextAsset>("a", two, "b");
  EXPECT_EQ(RecordOf("a")->Object, two);
  EXPECT_EQ(RecordOf("a")->RefCount, 1u);
  EXPECT_EQ(RecordOf("a")->BundlePath, "b");
  EXPECT_EQ(Indexed(), 1u);
  EXPECT_THROW(LoadedSAssets::Release(one), std::out_of_range);
  // The same object again at its own path starts over at one reference.
  LoadedSAssets::Get<TextAsset>("a");
  // The count was 2 before this call. Adding again resets it, so a single Release is then enough
  // to remove the record.
  LoadedSAssets::Add<TextAsset>("a", two, "");
  EXPECT_EQ(RecordOf("a")->RefCount, 1u);
  EXPECT_TRUE(LoadedSAssets::Release(two));
  EXPECT_FALSE(LoadedSAssets::Contains<TextAsset>("a"));
  EXPECT_EQ(Indexed(), 0u);
}

TEST_F(LoadedSAssetsTest, AnObjectStoredUnderAnotherPathIsRefusedWithNothingStored) {
  LoadedSAssets::Add<TextAsset>("a", one, "");
  // Release identifies a record by its object, so one object cannot stand under two paths. The
  // refusal has to come before anything is stored, or "b" would exist and the index would be
  // ambiguous.
  EXPECT_THROW(LoadedSAssets::Add<TextAsset>("b", one, ""), std::invalid_argument);
  EXPECT_FALSE(LoadedSAssets::Contains<TextAsset>("b"));
  EXPECT_EQ(RecordOf("a")->RefCount, 1u);
  // The object still belongs to its first path.
  EXPECT_TRUE(LoadedSAssets::Release(one));
  EXPECT_FALSE(LoadedSAssets::Contains<TextAsset>("a"));
}

TEST_F(LoadedSAssetsTest, DelAndCleanRemoveRecordsAndTheirObjects) {
  LoadedSAssets::Add<TextAsset>("a", one, "");
  LoadedSAssets::Add<TextAsset>("b", two, "");
  LoadedSAssets::Del<TextAsset>("none");  // nothing
  EXPECT_EQ(Indexed(), 2u);
  // Removing through the record has the same effect as removing by path. The returned shared_ptr
  // keeps the record alive while it takes itself out of the registry.
  RecordOf("a")->Del();
  EXPECT_FALSE(LoadedSAssets::Contains<TextAsset>("a"));
  EXPECT_THROW(LoadedSAssets::Release(one), std::out_of_range);
  EXPECT_TRUE(LoadedSAssets::Contains<TextAsset>("b"));
  // Registries are per type: cleaning one leaves the other.
  auto texture = std::make_shared<Texture2D>(1, 1);
  // Uses the path "b" in both registries on purpose, so a shared map would show up as a lost or
  // replaced entry.
  LoadedSAssets::Add<Texture2D>("b", texture, "");
  LoadedSAssets::Clean<TextAsset>();
  EXPECT_FALSE(LoadedSAssets::Contains<TextAsset>("b"));
  EXPECT_EQ(Indexed(), 0u);
  EXPECT_EQ(LoadedSAssets::Get<Texture2D>("b"), texture);
  // The object can be stored afresh anywhere.
  LoadedSAssets::Add<TextAsset>("c", two, "");
  EXPECT_TRUE(LoadedSAssets::Release(two));
}

}  // namespace
}  // namespace Halvorn
