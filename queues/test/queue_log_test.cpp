/*
 * Covers the text side of `QueueLog`: filling numbered placeholders, turning arguments into text,
 * and deciding whether a trace is written. The hooks are static and shared by the whole process,
 * so the trace test resets them before and after it installs its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "queues/LoadQueuePriority.h"
#include "queues/QueueLog.h"

namespace {

using namespace Halvorn::Framework::Utility::AsyncQueue;

struct FormatCase {
  std::string pattern;
  std::vector<std::string> args;
  std::string expected;
};

class QueueLogFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(QueueLogFormatTest, ReplacesNumberedPlaceholders) {
  const auto& c = GetParam();
  // The views point into the parameter's strings, which outlive the call to `Format`.
  std::vector<std::string_view> views(c.args.begin(), c.args.end());
  std::string out;
  // A braced list has its length fixed in the source, so each argument count needs its own branch.
  // The default branch reads exactly two; a case with three arguments would need another one.
  switch (views.size()) {
    case 0: out = QueueLog::Format(c.pattern, {}); break;
    case 1: out = QueueLog::Format(c.pattern, {views[0]}); break;
    default: out = QueueLog::Format(c.pattern, {views[0], views[1]}); break;
  }
  EXPECT_EQ(out, c.expected);
}

// An index may repeat or come out of order, as "{1}{0}{1}" gives "yxy". Placeholders with no
// matching argument, no number or no closing brace stay in the text unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, QueueLogFormatTest,
                         ::testing::Values(FormatCase{"a {0} b {1}", {"x", "y"}, "a x b y"},
                                           FormatCase{"{1}{0}{1}", {"x", "y"}, "yxy"},
                                           FormatCase{"missing {2}", {"x", "y"}, "missing {2}"},
                                           FormatCase{"not {a} {}", {"x"}, "not {a} {}"},
                                           FormatCase{"open {0", {"x"}, "open {0"},
                                           FormatCase{"完成 {0}", {"路径"}, "完成 路径"}));

TEST(QueueLogTest, TextsOfArguments) {
  EXPECT_EQ(QueueLog::Text(true), "True");
  EXPECT_EQ(QueueLog::Text(false), "False");
  EXPECT_EQ(QueueLog::Text(LoadQueuePriority::High), "High");
  // A value outside the named priorities is printed as its number.
  EXPECT_EQ(QueueLog::Text(static_cast<LoadQueuePriority>(7)), "7");
  EXPECT_EQ(QueueLog::Text(std::any()), "");
  EXPECT_EQ(QueueLog::Text(std::any(std::string("s"))), "s");

  auto object = std::make_shared<Engine::Object>();
  object->name = "hero";
  EXPECT_EQ(QueueLog::Text(std::any(std::shared_ptr<Engine::Object>(object))), "hero (Engine::Object)");
  EXPECT_EQ(QueueLog::Text(std::any(Engine::Ref<Engine::Object>(object.get()))), "hero (Engine::Object)");
  EXPECT_EQ(QueueLog::Text(std::any(Engine::Ref<Engine::Object>())), "null");
  // Only the start is compared, because the text of a C++ type name depends on the implementation.
  EXPECT_EQ(QueueLog::KeyText("ui/a", typeid(std::string)).substr(0, 7), "(ui/a, ");
}

TEST(QueueLogTest, TraceOnlyWhileWriterSetAndSwitchOn) {
  QueueLog::Reset();
  std::vector<std::string> seen;
  QueueLog::Trace("dropped {0}", {"a"});
  QueueLog::BundleInfo = [&](const std::string& m) { seen.push_back(m); };
  // With a writer but no switch installed, tracing counts as on.
  QueueLog::Trace("kept {0}", {"b"});
  bool on = false;
  QueueLog::BundleInfoOn = [&] { return on; };
  QueueLog::Trace("off {0}", {"c"});
  on = true;
  QueueLog::Trace("on {0}", {"d"});
  QueueLog::WriteError("no error hook: nothing happens");
  // The hooks capture `seen` and `on` by reference, so they must be gone before those locals are.
  QueueLog::Reset();
  EXPECT_EQ(seen, (std::vector<std::string>{"kept b", "on d"}));
}

}  // namespace
