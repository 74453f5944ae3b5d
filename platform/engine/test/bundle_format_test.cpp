/*
 * Writes small bundles with Write and reads them back, either whole or as an index followed by
 * separate blobs, then checks that damaged input is refused with an error. Read checks the header,
 * the table and the total size, and yields an index of entries. ReadBlob takes an entry's meta and
 * data from the whole file, while SplitBlob takes them from that entry's bytes alone, and both
 * compare the entry's checksum.
 */
#include "platform/engine/BundleFormat.h"

#include <gtest/gtest.h>

namespace Engine::BundleFormat {
namespace {

// The four entries cover the shapes a blob can have: meta and data, data only, neither, and meta
// only. The first data string is given its length of 6 because it contains a zero byte that would
// otherwise end it.
std::vector<Entry> SampleEntries() {
  return {
      {"assets/bundleresources/ui/a.png", AssetKind::Texture, R"({"sprites":[]})", std::string("\x89PNG\0\1", 6)},
      {"bundle", AssetKind::Text, "", "[{\"Dir\":\"x\"}]"},
      {"empty", AssetKind::Text, "", ""},
      {"assetbundlemanifest", AssetKind::Manifest, R"({"bundles":{}})", ""},
  };
}

// A failed write is recorded as a test failure, but the test carries on with an empty string.
std::string WriteOrDie(const std::string& name, const std::vector<Entry>& entries) {
  std::string error;
  auto bytes = Write(name, entries, error);
  EXPECT_TRUE(bytes) << error;
  return bytes.value_or("");
}

TEST(BundleFormat, RoundTripKeepsNamesKindsAndBytes) {
  const auto entries = SampleEntries();
  const std::string bytes = WriteOrDie("ui/icons", entries);
  std::string error;
  auto index = Read(bytes, error);
  ASSERT_TRUE(index) << error;
  EXPECT_EQ(index->bundleName, "ui/icons");
  ASSERT_EQ(index->entries.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const EntryInfo& e = index->entries[i];
    EXPECT_EQ(e.name, entries[i].name);
    EXPECT_EQ(e.kind, entries[i].kind);
    // These are views that own no bytes, so the buffer they were read from has to outlive them.
    std::string_view meta, data;
    ASSERT_TRUE(ReadBlob(bytes, e, meta, data, error)) << error;
    EXPECT_EQ(meta, entries[i].meta);
    EXPECT_EQ(data, entries[i].data);
  }
}

TEST(BundleFormat, EmptyBundleReads) {
  // An empty bundle name and an empty list of entries are both valid.
  const std::string bytes = WriteOrDie("", {});
  std::string error;
  auto index = Read(bytes, error);
  ASSERT_TRUE(index) << error;
  EXPECT_TRUE(index->entries.empty());
}

TEST(BundleFormat, WriterRefusesBadEntries) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
  };
  // Names must be lower case, not empty, unique within the bundle and no longer than kMaxNameSize;
  // the fourth case is one character over. The repeated name is refused even though its data
  // differs.
  const Case cases[] = {
      {"empty name", {{"", AssetKind::Text, "", "x"}}},
      {"upper case", {{"Assets/a.txt", AssetKind::Text, "", "x"}}},
      {"repeated", {{"a", AssetKind::Text, "", "x"}, {"a", AssetKind::Text, "", "y"}}},
      {"too long", {{std::string(kMaxNameSize + 1, 'a'), AssetKind::Text, "", ""}}},
      {"unknown kind", {{"a", static_cast<AssetKind>(99), "", ""}}},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Write("b", c.entries, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// Every way a file can be cut short is an error, never a crash or a read past the end (ASan).
TEST(BundleFormat, EveryTruncationIsAnError) {
  const std::string bytes = WriteOrDie("ui/icons", SampleEntries());
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::string cut = bytes.substr(0, n);
    std::string error;
    // A cut in the last blob is noticed as well, although the index before it is whole, because
    // Read compares the file's size with the table.
    EXPECT_FALSE(Read(cut, error)) << "length " << n;
    EXPECT_FALSE(error.empty());
  }
}

// The index read from the first bytes alone, as a reader that reads entries one by one does.
TEST(BundleFormat, TheIndexReadsFromItsHeadAndEachBlobOnItsOwn) {
  const auto entries = SampleEntries();
  const std::string bytes = WriteOrDie("ui/icons", entries);
  // The header alone tells how many leading bytes hold the index, so a reader can fetch the
  // header, then the index, then single blobs.
  const uint64_t need = IndexSize(std::string_view(bytes).substr(0, kHeaderSize));
  ASSERT_GT(need, kHeaderSize);
  ASSERT_LE(need, bytes.size());
  // With less than a full header the answer is the header's own size, which is what a reader has
  // to fetch first.
  EXPECT_EQ(IndexSize(std::string_view(bytes).substr(0, kHeaderSize - 1)), kHeaderSize);
  std::string error;
  // This form gets only the head of the file, so the total size has to be passed separately for
  // the size check.
  auto index = Read(std::string_view(bytes).substr(0, need), bytes.size(), error);
  ASSERT_TRUE(index) << error;
  ASSERT_EQ(index->entries.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const EntryInfo& e = index->entries[i];
    // An entry's blob is its meta followed directly by its data, and blobOffset counts from the
    // start of the bundle.
    const std::string blob = bytes.substr(e.blobOffset, e.metaSize + e.dataSize);
    std::string_view meta, data;
    ASSERT_TRUE(SplitBlob(blob, e, meta, data, error)) << e.name << ": " << error;
    EXPECT_EQ(meta, entries[i].meta);
    EXPECT_EQ(data, entries[i].data);
    // The entry "empty" has no byte to damage, and substr(1) on an empty string would throw.
    if (blob.empty()) continue;
    std::string damaged = blob;
    damaged[damaged.size() / 2] ^= 0x20;
    EXPECT_FALSE(SplitBlob(damaged, e, meta, data, error)) << e.name;
    EXPECT_FALSE(SplitBlob(blob.substr(1), e, meta, data, error)) << e.name;  // a short read
  }
  // Any shorter head, or a total size that disagrees with the table, is an error.
  for (uint64_t n = 0; n < need; ++n)
    EXPECT_FALSE(Read(std::string_view(bytes).substr(0, n), bytes.size(), error)) << "head " << n;
  EXPECT_FALSE(Read(std::string_view(bytes).substr(0, need), bytes.size() - 1, error));
  EXPECT_FALSE(Read(std::string_view(bytes).substr(0, need), bytes.size() + 1, error));
}

TEST(BundleFormat, AppendedBytesAreAnError) {
  // Four extra bytes leave the bundle itself intact, so only the check of the exact total size can
  // refuse them.
  std::string bytes = WriteOrDie("b", SampleEntries()) + "junk";
  std::string error;
  EXPECT_FALSE(Read(bytes, error));
}

// A change of any single byte is caught: by the header and table checks when the file is read,
// or by the entry's checksum when its blob is read.
TEST(BundleFormat, EverySingleByteChangeIsCaught) {
  const std::string bytes = WriteOrDie("ui/icons", SampleEntries());
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::string damaged = bytes;
    // XOR with a value other than zero changes the byte whatever it held, so no round tests an
    // undamaged file.
    damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
    std::string error;
    auto index = Read(damaged, error);
    bool caught = !index;
    if (index) {
      // If the index still reads, the damage has to show in one of the blobs, so all entries are
      // tried.
      for (const EntryInfo& e : index->entries) {
        std::string_view meta, data;
        if (!ReadBlob(damaged, e, meta, data, error)) caught = true;
      }
    }
    EXPECT_TRUE(caught) << "byte " << i;
  }
}

TEST(BundleFormat, HugeCountsInAHeaderAreRefusedBeforeAllocating) {
  std::string bytes = WriteOrDie("b", {});
  // entryCount = 0xffffffff with an empty table.
  bytes[8] = bytes[9] = bytes[10] = bytes[11] = '\xff';
  std::string error;
  EXPECT_FALSE(Read(bytes, error));
  // tableSize far past the end.
  bytes = WriteOrDie("b", {});
  // The file is written afresh so that this field alone is wrong. Three bytes of 0xff make the
  // size at least 16,777,215.
  bytes[16] = bytes[17] = bytes[18] = '\xff';
  EXPECT_FALSE(Read(bytes, error));
}

}  // namespace
}  // namespace Engine::BundleFormat
