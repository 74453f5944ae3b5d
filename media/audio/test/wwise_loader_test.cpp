/*
 * These tests pack a set of audio resources, let a WwiseLoader read the soundbank information from
 * them, and compare its lookup tables, bank records and log lines with what the input should give.
 * The fixture starts the sound engine first. A test then calls Pack or PackInfo before it loads,
 * because the loader reads the packed text and not the source file. Bank tests look at both sides,
 * the loader's own records and the engine's list of loaded banks. The last test checks path
 * building and file classification alone and needs no fixture.
 */
#include <fstream>

#include "media/audio/WwiseDefine.h"
#include "resources/AssetInfo.h"
#include "platform/engine/TextAsset.h"
#include "media/audio/test/support/AudioFixture.h"

namespace Halvorn::AudioTest {
namespace {

using Strings = std::vector<std::string>;

// GoogleTest builds a new fixture object for each test, so the loader starts with empty tables and
// no bank from one test is still recorded in the next.
class WwiseLoaderTest : public AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    // The bank tests load into this engine, so it has to run before a test body starts. A fatal
    // failure in SetUp makes GoogleTest skip the body.
    ASSERT_EQ(Sound().Init({"Android", "Bundles/Android/SoundBanks/Android"}), AudioEngine::Result::Success);
  }
  // Packs the project with this information text in place of the sample's.
  void PackInfo(const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Pack reads the file.
    std::ofstream(ResourcePath("WwiseBundles/Infos/SoundbanksInfo.json"), std::ios::binary) << text;
    Pack();
  }
  WwiseLoader loader;
};

TEST_F(WwiseLoaderTest, ReadsTheSampleInformation) {
  Pack();
  ASSERT_TRUE(loader.LoadSoundbanksInfo());
  EXPECT_EQ(loader.EventCount(), 14u);
  const Sound_Event* click = loader.GetEvent("ui_click_common");
  // This is an ASSERT because the pointer is dereferenced just below; an EXPECT would carry on
  // with null.
  ASSERT_TRUE(click);
  EXPECT_EQ(click->BankName, "pre_common");
  EXPECT_EQ(click->DurationType, SOUND_DURATION_TYPE::SDT_OneShot);
  EXPECT_FLOAT_EQ(click->DurationMax, 0.2f);
  const Sound_Event* bgm = loader.GetEvent("bgm_start");
  EXPECT_EQ(bgm->DurationType, SOUND_DURATION_TYPE::SDT_Infinite);
  // An endless event has no length, and -1 marks that, so a duration must not be used in
  // arithmetic before its type is looked at.
  EXPECT_EQ(bgm->DurationMin, -1.f);
  EXPECT_EQ(loader.GetSwitchGroup("scene")->switchs.size(), 3u);
  EXPECT_NE(loader.GetStateGroup("game_mode")->GetSwitchId("peace"), 0u);
  EXPECT_EQ(loader.GetGameParameter("musicVolume")->BankName, "Init");
  EXPECT_FALSE(loader.GetEvent("UI_CLICK_COMMON")) << "names compare exactly";
  // The asset is still in the cache after loading, with a count of zero: the loader holds no
  // reference once the tables are built.
  EXPECT_EQ(ResMgr::Instance().GetAssetInfoFromCache<Engine::TextAsset>(loader.GetSoundbanksInfoPath())->refCount, 0u)
      << "the text's reference goes back";
}

TEST_F(WwiseLoaderTest, FirstNameWinsAndGroupsFollowTheirRules) {
  // The text mixes ids and durations written as strings with plain numbers, since both forms must
  // be read. Bank "b" repeats an event name of bank "a" with other values, to show which of the
  // two is kept.
  PackInfo(R"({"SoundBanksInfo": {"SoundBanks": [
    {"ShortName": "a", "Events": [{"Id": "11", "Name": "ui_click_common", "DurationType": "OneShot",
                                    "DurationMin": "0.25", "DurationMax": 0.5},
                                   {"Id": "12", "Name": "forever", "DurationType": "Infinite"},
                                   {"Id": "0", "Name": "zero"}, {"Id": "13"}, {"Id": 14, "Name": ""}],
     "SwitchGroups": [{"Id": 21, "Name": "bare"},
                      {"Id": 22, "Name": "sw", "Switches": [{"Id": 0, "Name": "off"}, {"Id": 23, "Name": "on"},
                                                            {"Id": 24, "Name": "on"}, {"Id": 25}]}],
     "StateGroups": [{"Id": 31, "Name": "empty", "States": []}, {"Id": 32, "Name": "nostates"},
                     {"Id": 33, "Name": "mode", "States": [{"Id": 34, "Name": "calm"}]}],
     "GameParameters": [{"Id": "41", "Name": "speed"}]},
    {"ShortName": "b", "Events": [{"Id": "99", "Name": "ui_click_common", "DurationType": "OneShot",
                                    "DurationMin": 1, "DurationMax": 1}]}]}})");
  ASSERT_TRUE(loader.LoadSoundbanksInfo());
  const Sound_Event* click = loader.GetEvent("ui_click_common");
  EXPECT_EQ(click->Id, 11u);
  EXPECT_EQ(click->BankName, "a");
  EXPECT_FLOAT_EQ(click->DurationMin, 0.25f);
  EXPECT_FLOAT_EQ(click->DurationMax, 0.5f);
  EXPECT_EQ(loader.GetEvent("forever")->DurationMax, -1.f);
  // Six events go in and two stay, ids 11 and 12. "zero" has id 0, 13 has no name, 14 has an empty
  // one, and 99 repeats the name that 11 already holds.
  EXPECT_EQ(loader.EventCount(), 2u) << "id 0 and nameless entries are skipped";
  EXPECT_TRUE(loader.GetSwitchGroup("bare")) << "a switch group without switches is known";
  const Sound_Switch* sw = loader.GetSwitchGroup("sw");
  EXPECT_EQ(sw->GetSwitchId("on"), 23u) << "the first id of a name stays";
  EXPECT_EQ(sw->GetSwitchId("off"), 0u);
  // Four switches go in: "off" and the first "on" make the two, 24 repeats a name and 25 has none.
  // Unlike an event, a switch may have id 0.
  EXPECT_EQ(sw->switchs.size(), 2u);
  // State groups are stricter than switch groups: without a state in them they are not stored,
  // whether the list is empty or absent.
  EXPECT_FALSE(loader.GetStateGroup("empty"));
  EXPECT_FALSE(loader.GetStateGroup("nostates"));
  EXPECT_EQ(loader.GetStateGroup("mode")->GetSwitchId("calm"), 34u);
  EXPECT_EQ(loader.GetGameParameter("speed")->Id, 41u);
  // Duplicates, nameless entries and zero ids are passed over quietly; they do not count as
  // malformed.
  EXPECT_FALSE(log.Contains("malformed"));
}

// The packer refuses such files; a reader still meets them when a downloaded copy is damaged.
TEST_F(WwiseLoaderTest, DamagedInformationIsLoggedAndNeverAborts) {
  // The first four rows have no usable bank list, so the whole read fails. The last row has one,
  // and the read succeeds although it holds an id that is no number, 4294967296 (2^32, one more
  // than 32 bits can hold), a negative id, a one-shot without durations and bare numbers in place
  // of objects. Only "good" becomes an event, and the log tells how many entries were skipped.
  struct Case {
    const char* text;
    bool result;
    size_t events;
    const char* logged;
  } cases[] = {
      {"", false, 0, "[wwise] Load SoundBankInfo.json error :info"},
      {"{not json", false, 0, "[wwise] Load SoundBankInfo.json error :info"},
      {"[1, 2]", false, 0, "no SoundBanksInfo.SoundBanks"},
      {R"({"SoundBanksInfo": {}})", false, 0, "no SoundBanksInfo.SoundBanks"},
      {R"({"SoundBanksInfo": {"SoundBanks": [{"ShortName": "a", "Events": [
          {"Id": "x1", "Name": "bad"}, {"Id": "4294967296", "Name": "big"}, {"Id": -1, "Name": "neg"},
          {"Id": 5, "Name": "oneshot_without_durations", "DurationType": "OneShot"}, 7,
          {"Id": 6, "Name": "good"}]}, 3]}})",
       true, 1, "[wwise] SoundBankInfo.json: 5 malformed entries skipped in info"},
  };
  for (const Case& c : cases) {
    // Some rows expect the same message, so a line left from the row before would hide a missing
    // one.
    log.Clear();
    // A failed read keeps earlier tables, so a shared loader could show a count from another row.
    WwiseLoader fresh;
    EXPECT_EQ(fresh.ReadSoundbanksInfo(c.text, "info"), c.result) << c.text;
    EXPECT_EQ(fresh.EventCount(), c.events) << c.text;
    EXPECT_TRUE(log.Contains(c.logged)) << c.text;
  }
}

TEST_F(WwiseLoaderTest, AFailedReadLeavesTheTablesAsTheyWere) {
  Pack();
  ASSERT_TRUE(loader.LoadSoundbanksInfo());
  // The text ends inside the object, so parsing fails. The count below must still be that of the
  // good load, which means a reader may not empty its tables before the new text has proved
  // readable.
  EXPECT_FALSE(loader.ReadSoundbanksInfo("{", "info"));
  EXPECT_EQ(loader.EventCount(), 14u);
}

TEST_F(WwiseLoaderTest, AMissingInformationAssetIsLogged) {
  // The file goes before Pack runs, so the packed project never contains it. The logged path has
  // no extension, as it is the asset's path and not the file's.
  fs::remove(ResourcePath("WwiseBundles/Infos/SoundbanksInfo.json"));
  Pack();
  EXPECT_FALSE(loader.LoadSoundbanksInfo());
  EXPECT_TRUE(log.Contains("[wwise] Load SoundBankInfo.json error :WwiseBundles/Infos/SoundbanksInfo"));
}

TEST_F(WwiseLoaderTest, BanksAreRecordedLoadedOnceAndListedInLoadOrder) {
  Pack();
  ASSERT_TRUE(loader.LoadSoundbanksInfo());
  loader.LoadInitBank();
  EXPECT_TRUE(loader.IsBankLoaded("Init"));
  // LoadSound takes an event name and loads the bank that event belongs to, here sfx_city. The
  // LoadBank call after it finds the bank loaded and still returns true, and the engine lists it
  // once.
  EXPECT_TRUE(loader.LoadSound("sfx_build"));
  EXPECT_TRUE(loader.LoadBank("sfx_city"));
  EXPECT_EQ(Sound().LoadedBanks(), (Strings{"Init", "sfx_city"}));
  loader.UnloadBank("sfx_city");
  EXPECT_FALSE(loader.IsBankLoaded("sfx_city"));
  EXPECT_EQ(Sound().LoadedBanks(), Strings{"Init"});
  EXPECT_TRUE(loader.LoadBank("sfx_city"));
  // The bank list is a record and not a set: after the unload and the new load it names sfx_city
  // twice. Init is loaded too but does not appear. Use IsBankLoaded to ask about the present
  // state.
  EXPECT_EQ(loader.GetBankList(), (Strings{"sfx_city", "sfx_city"}));
  EXPECT_FALSE(loader.LoadSound(""));
  EXPECT_TRUE(log.Contains("[wwise] eventName不能为null"));
  EXPECT_FALSE(loader.LoadSound("nope"));
  EXPECT_TRUE(log.Contains("[wwise] 加载event（nope）失败,没有找到所属的SoundEvent"));
  // A name that climbs out of the bank folder is refused as an invalid parameter, not reported as
  // a missing file.
  EXPECT_FALSE(loader.LoadBank("../../etc/passwd"));
  EXPECT_TRUE(log.Contains("[wwise] load soundbank error: ../../etc/passwd InvalidParameter"));
  // Clearing goes beyond the banks: the event table is emptied as well, so the information has to
  // be loaded again before events can be found.
  loader.ClearBanks();
  EXPECT_FALSE(loader.IsBankLoaded("Init"));
  EXPECT_TRUE(loader.GetBankList().empty());
  EXPECT_FALSE(loader.GetEvent("sfx_build"));
  EXPECT_TRUE(Sound().LoadedBanks().empty());
}

TEST_F(WwiseLoaderTest, ListingsFollowTheTables) {
  Pack();
  ASSERT_TRUE(loader.LoadSoundbanksInfo());
  loader.LoadInitBank();
  // Loading may have logged lines of its own; without this, index 0 below would not be the first
  // line of the listing.
  log.Clear();
  loader.DisplayInfos();
  loader.DisplayBanks();
  std::vector<std::string> lines;
  for (const auto& e : log.Entries()) lines.push_back(e.message);
  // This guards the fixed indexes below, and size() - 2, which would wrap round on a list shorter
  // than two.
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0], "--------------------------Sound Events----------------------------");
  EXPECT_EQ(lines[1], "Event Name: musicMute Id: " + std::to_string(loader.GetEvent("musicMute")->Id) + " Bank: Init");
  EXPECT_TRUE(log.Contains("Switch Group Name: scene Id: "));
  EXPECT_TRUE(log.Contains("  Switch Name: main Id: "));
  EXPECT_TRUE(log.Contains("  State Name: battle Id: "));
  EXPECT_TRUE(log.Contains("GameParameter Name: sfxVolume Id: "));
  // DisplayBanks ran last and only Init is loaded, so its heading and that one bank are the final
  // two lines.
  EXPECT_EQ(lines[lines.size() - 2], "--------------------------Banks----------------------------");
  EXPECT_EQ(lines.back(), "Bank Name: Init");
}

TEST_F(WwiseLoaderTest, SettingsKeepExactlyTheRunningPlatformsEntry) {
  Pack();
  // Windows has no entry in the sample. The settings object is still returned, with both lists
  // empty, so a caller must check the lists and not just the pointer.
  struct Case {
    const char* platform;
    Strings names;
  } cases[] = {{"Android", {"Android"}}, {"iOS", {"iOS"}}, {"Windows", {}}};
  for (const Case& c : cases) {
    auto settings = loader.LoadSettings(c.platform);
    ASSERT_TRUE(settings) << c.platform;
    EXPECT_EQ(settings->platformNames, c.names);
    // Names and settings are parallel lists; equal sizes are asserted before element 0 is read.
    ASSERT_EQ(settings->platformSettings.size(), c.names.size());
    if (!c.names.empty()) {
      EXPECT_EQ(settings->platformSettings[0]->packagedBankPath,
                std::string("Bundles/") + c.platform + "/SoundBanks/" + c.platform);
    }
  }
}

TEST_F(WwiseLoaderTest, SearchPathsAreTheDocumentFoldersOnDemandFirst) {
  fs::create_directories(WwiseDefine::GetDynamicSoundBanksDocPath("Android"));
  fs::create_directories(WwiseDefine::GetDefaultSoundBanksDocPath("Android"));
  loader.SetSearchPath("Android");
  // The comparison is ordered: the dynamicres folder has to come ahead of the default one.
  EXPECT_EQ(Sound().BasePaths(),
            (Strings{env_->doc + "/Bundles/Android/dynamicres/soundbanks/android", env_->doc + "/Bundles/Android/SoundBanks/Android"}));
}

TEST(WwiseDefineTest, PathsAndFileKinds) {
  // An empty name gives the folder itself, without a trailing slash.
  EXPECT_EQ(WwiseDefine::GetWwiseSettingPath(""), "WwiseBundles/Settings");
  EXPECT_EQ(WwiseDefine::GetWwiseSettingPath("x"), "WwiseBundles/Settings/x");
  EXPECT_EQ(WwiseDefine::GetSoundBanksInfoReleasePath(), "WwiseBundles/Infos");
  EXPECT_EQ(WwiseDefine::GetSoundBanksInfoBuildPath(), "Assets/BundleResources/WwiseBundles/Infos");
  EXPECT_EQ(WwiseDefine::GetSoundBanksInfoWorkPath("Android"), "Assets/Wwise/WwiseResources/Android/Infos");
  EXPECT_EQ(WwiseDefine::GetDefaultSoundMediaWorkPath("iOS"), "Assets/Wwise/WwiseResources/iOS/SoundBanks/Default/Media");
  EXPECT_EQ(WwiseDefine::GetDynamicSoundBanksWorkPath("iOS"), "Assets/Wwise/WwiseResources/iOS/SoundBanks/Dynamic");
  EXPECT_EQ(WwiseDefine::GetDefaultSoundBanksReleasePath("Android"), "Product/BundleOutput/Bundles/Android/SoundBanks/Android");
  // Dynamic paths use the platform name in lower case in their last part, while the default ones
  // keep its spelling. This matters on file systems that tell case apart.
  EXPECT_EQ(WwiseDefine::GetDynamicSoundBanksReleasePath("Android"),
            "Product/BundleOutput/Bundles/Android/dynamicres/soundbanks/android");
  EXPECT_EQ(WwiseDefine::GetDynamicSoundBanksPath("Android"), "soundbanks/android");
  EXPECT_EQ(WwiseDefine::SettingAndroid, WwiseDefine::SettingDefault + "Android");
  // Base and extra divide the bank files between them: Init and pre_common are base, also below a
  // folder, and bgm_city is extra. Information and stream files are neither. The bare name "bnk"
  // shows that the extension needs its dot.
  struct Case {
    const char* file;
    bool bank, stream, info, base, extra;
  } cases[] = {{"Init.bnk", true, false, false, true, false},     {"pre_common.bnk", true, false, false, true, false},
               {"Init.json", false, false, true, false, false},   {"bgm_city.bnk", true, false, false, false, true},
               {"a/b/Init.bnk", true, false, false, true, false}, {"music.wem", false, true, false, false, false},
               {"bnk", false, false, false, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(WwiseDefine::IsSoundBankFile(c.file), c.bank) << c.file;
    EXPECT_EQ(WwiseDefine::IsSoundBankStreamFile(c.file), c.stream) << c.file;
    EXPECT_EQ(WwiseDefine::IsSoundBanksInfoFile(c.file), c.info) << c.file;
    EXPECT_EQ(WwiseDefine::IsBaseBanks(c.file), c.base) << c.file;
    EXPECT_EQ(WwiseDefine::IsExtraBanks(c.file), c.extra) << c.file;
  }
}

}  // namespace
}  // namespace Halvorn::AudioTest
