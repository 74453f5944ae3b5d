// XMemoryParser: records read from a byte block, within its bounds only.
#include <gtest/gtest.h>

#include <cstring>

#include "core/XMemoryParser.h"
#include "platform/engine/EngineLog.h"

namespace Halvorn {
namespace {

// The two 16-bit fields fill the four bytes before value, so a record takes 8 bytes with no
// padding.
struct Cell {
  int16_t x, y;
  uint32_t value;
};

// Copies the records into a string of raw bytes, so the block does not depend on the vector it was
// made from.
std::shared_ptr<const std::string> Block(const std::vector<Cell>& cells) {
  std::string bytes(cells.size() * sizeof(Cell), '\0');
  std::memcpy(bytes.data(), cells.data(), bytes.size());
  return std::make_shared<const std::string>(std::move(bytes));
}

TEST(XMemoryParserTest, ReadsRecordsAndKeepsItsBlockAlive) {
  auto block = Block({{1, 2, 30}, {4, 5, 60}, {7, 8, 90}, {-1, -2, 0xFFFFFFFF}});
  const XMemoryParser<Cell> view(block, 4);
  block.reset();  // the view holds the block
  EXPECT_EQ(view.MaxCount, 4);
  EXPECT_EQ(view[1].y, 5);
  EXPECT_EQ(view[3].x, -1);
  EXPECT_EQ(view[3].value, 0xFFFFFFFFu);
  // With the test's own pointer reset, the view is the only owner left.
  EXPECT_EQ(view.SourceBytes.use_count(), 1);
}

TEST(XMemoryParserTest, AnIndexOutsideTheCountFailsTheAssertion) {
  Engine::LogCapture log;
  const XMemoryParser<Cell> view(Block({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}, {2, 2, 2}}), 4);
  EXPECT_EQ(view[3].value, 1u);
  EXPECT_THROW(view[4], std::runtime_error) << "the block has a fifth record, but the count is 4";
  EXPECT_THROW(view[-1], std::runtime_error);
  // The message gives the failing index and the valid range, which ends at the count less one.
  EXPECT_TRUE(log.Contains("Assert Failed! index 4 outside 0..3"));
}

TEST(XMemoryParserTest, ACountBeyondTheBlockIsRefused) {
  // One record is 8 bytes and two would need 16, so the constructor throws before a record can be
  // read.
  EXPECT_THROW(XMemoryParser<Cell>(Block({{1, 2, 3}}), 2), std::invalid_argument);
  EXPECT_THROW(XMemoryParser<Cell>(Block({{1, 2, 3}}), -1), std::invalid_argument);
  EXPECT_THROW(XMemoryParser<Cell>(std::shared_ptr<const std::string>(), 1), std::invalid_argument);
  // A null block is accepted when the count is 0, as there is nothing to read.
  EXPECT_NO_THROW(XMemoryParser<Cell>(std::shared_ptr<const std::string>(), 0));
}

// A view on a raw pointer shares no ownership, so the array must outlive it.
TEST(XMemoryParserTest, ViewOnCallerMemory) {
  const Cell cells[2] = {{9, 8, 7}, {6, 5, 4}};
  const XMemoryParser<Cell> view(cells, 2);
  EXPECT_EQ(view[1].value, 4u);
  EXPECT_FALSE(view.SourceBytes) << "nothing pinned";
  EXPECT_THROW(XMemoryParser<Cell>(nullptr, 1), std::invalid_argument);
}

}  // namespace
}  // namespace Halvorn
