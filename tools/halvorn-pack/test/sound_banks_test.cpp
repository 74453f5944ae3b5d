// Bank files from soundbank information: what each bank holds, and information the packer refuses.
#include <gtest/gtest.h>

#include "platform/audio/BankFile.h"
#include "platform/engine/test/NestedJson.h"
#include "tools/halvorn-pack/SoundBanks.h"

namespace Halvorn::Pack {
namespace {

using AudioEngine::BankFile;

// Feeds soundbank information as text to BankFilesFromInfo and reads the resulting bytes back with
// BankFile, the reader on the audio side, so writer and reader are checked against each other.
// Nothing touches the disk. The refusal tests look at both halves of the result: no files, and a
// reason in the error string.
TEST(SoundBanksTest, EachBankBecomesABankFile) {
  std::string error;
  // Ids and durations come as strings or as numbers: "7" is quoted and 8 is not, and both must be
  // read.
  auto files = BankFilesFromInfo(R"({"SoundBanksInfo": {"SoundBanks": [
    {"ShortName": "Init", "GameParameters": [{"Id": "7", "Name": "musicVolume", "Bus": "Music"}],
     "Events": [{"Id": 8, "Name": "musicMute", "Bus": "Music", "Action": "MuteBus"}]},
    {"ShortName": "sfx", "Events": [{"Id": "11", "Name": "boom", "DurationType": "OneShot",
                                     "DurationMin": "0.25", "DurationMax": "0.5", "Bus": "SFX"},
                                    {"Id": "12", "Name": "loop", "DurationType": "Infinite"}],
     "SwitchGroups": [{"Id": "21", "Name": "scene", "Switches": [{"Id": "22", "Name": "main"}]}],
     "StateGroups": [{"Id": "31", "Name": "mode", "States": [{"Id": "32", "Name": "calm"}]}]}]}})",
                                 error);
  ASSERT_TRUE(files) << error;
  ASSERT_EQ(files->size(), 2u);
  auto sfx = BankFile::Read(files->at("sfx.bnk"), error);
  ASSERT_TRUE(sfx) << error;
  EXPECT_EQ(sfx->name, "sfx");
  ASSERT_EQ(sfx->events.size(), 2u);
  // The longer of the two durations counts: 0.5 from "DurationMax", not 0.25 from "DurationMin".
  EXPECT_FLOAT_EQ(sfx->events[0].duration, 0.5f);
  EXPECT_EQ(sfx->events[0].bus, "SFX");
  // An endless event has no duration fields, so a constant stands in for its length.
  EXPECT_EQ(sfx->events[1].duration, AudioEngine::kInfiniteDuration);
  EXPECT_EQ(sfx->switchGroups.at(0).members.at(0).id, 22u);
  EXPECT_EQ(sfx->stateGroups.at(0).members.at(0).name, "calm");
  // The file name keeps the letter case of "ShortName".
  auto init = BankFile::Read(files->at("Init.bnk"), error);
  ASSERT_TRUE(init) << error;
  EXPECT_EQ(init->events.at(0).action, AudioEngine::EventAction::MuteBus);
  EXPECT_EQ(init->gameParameters.at(0).bus, "Music");
}

TEST(SoundBanksTest, MalformedInformationIsRefused) {
  // In order: broken JSON, no bank list, a bank without a name, a name that leaves the folder, a
  // repeated name, an id that is not a number, an unknown action, and a one-shot event without its
  // duration.
  const char* cases[] = {
      "{",
      R"({"SoundBanksInfo": {}})",
      R"({"SoundBanksInfo": {"SoundBanks": [{"Events": []}]}})",
      R"({"SoundBanksInfo": {"SoundBanks": [{"ShortName": "../x"}]}})",
      R"({"SoundBanksInfo": {"SoundBanks": [{"ShortName": "a"}, {"ShortName": "a"}]}})",
      R"({"SoundBanksInfo": {"SoundBanks": [{"ShortName": "a", "Events": [{"Id": "x", "Name": "e"}]}]}})",
      R"({"SoundBanksInfo": {"SoundBanks": [{"ShortName": "a", "Events": [{"Id": 1, "Name": "e", "Action": "Boom"}]}]}})",
      R"({"SoundBanksInfo": {"SoundBanks": [{"ShortName": "a", "Events": [{"Id": 1, "Name": "e", "DurationType": "OneShot"}]}]}})",
  };
  for (const char* text : cases) {
    // Declared inside the loop, so a message left by one case cannot satisfy the check of the
    // next.
    std::string error;
    EXPECT_FALSE(BankFilesFromInfo(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

// An id nested 300,000 levels deep (600 KB) is refused with a short reason, not dumped into it.
TEST(SoundBanksTest, InformationNestedTooDeepIsRefused) {
  const std::string deep = Engine::test::NestedJson(300'000);
  std::string error;
  // The nested value takes the place of the event's id, where a number is expected.
  EXPECT_FALSE(BankFilesFromInfo(R"({"SoundBanksInfo": {"SoundBanks": [{"ShortName": "a", "Events": [{"Id": )" + deep +
                                     R"(, "Name": "e"}]}]}})",
                                 error));
  EXPECT_FALSE(error.empty());
  // A message quoting the offending value would run to hundreds of thousands of characters, so the
  // limit catches it.
  EXPECT_LT(error.size(), 1000u);
}

}  // namespace
}  // namespace Halvorn::Pack
