// Trajectory files: the record's scaling and checks, the completeness check, saving the folder
// tree and loading it back, and damaged input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "minigames/CompressedTrajectory.h"
#include "minigames/test/MiniGameFixture.h"

namespace fs = std::filesystem;
using Engine::LogType;

namespace MiniGameTest {
namespace {

using TrajectoryFilesTest = Fixture;

// Returns the regular files at any depth under root, sorted by path, since directory iteration has
// no defined order. A root that does not exist gives an empty list instead of the exception the
// iterator would throw, so a test can ask before anything has been saved.
std::vector<fs::path> FilesUnder(const fs::path& root) {
  std::vector<fs::path> out;
  if (!fs::exists(root)) return out;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// Creates the missing parent folders first, because ofstream does not make them. Binary mode
// writes the text byte for byte, and the temporary stream closes at the end of the statement, so
// the file is complete when a loader runs next.
void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Each value goes through both scalings. 0.125f × 100 is 12.5 and goes down to 12, while 0.375f ×
// 100 is 37.5 and goes up to 38: a tie takes the even neighbour. As an angle, 2.5f gives 2 and
// 3.5f gives 4. RoundAngle does not wrap, so 359.6f gives 360 here; the wrap to 0 happens when a
// record is built.
TEST(CompressedTrajectoryTest, RoundsHalvesToEven) {
  struct Case {
    float value;
    int32_t position, angle;
  };
  // 1.005f × 100 is exactly 100.5 in single precision.
  for (const Case& c : std::vector<Case>{{0.125f, 12, 0}, {0.375f, 38, 0}, {1.005f, 100, 1}, {2.5f, 250, 2},
                                         {3.5f, 350, 4}, {-0.125f, -12, 0}, {-2.5f, -250, -2}, {359.6f, 35960, 360}}) {
    EXPECT_EQ(CompressedTrajectory::ScalePosition(c.value), c.position) << c.value;
    EXPECT_EQ(CompressedTrajectory::RoundAngle(c.value), c.angle) << c.value;
  }
}

TEST(CompressedTrajectoryTest, RecordRoundTripsAndKeepsMemberOrder) {
  BallTrajectory t = Path(3, 4, TrajectoryCategory::Left1Right1, 20, "k");
  t.circle1Collisions = {1};
  t.circle2Collisions = {2};
  t.collisionFrames = {1, 2};
  t.bottomFrame = 2;
  t.scoreAreaIndex = 1;
  t.scoreAreaFrame = 2;
  std::string json = CompressedTrajectory::FromTrajectory(t).ToJson();
  // Offsets of the member names in the text, in the expected order; a sorted list means the file
  // keeps that order. The quotes are part of the search, so "score" cannot match inside
  // "scoreAreaIndex".
  std::vector<size_t> at;
  for (const char* m : {"\"px\"", "\"py\"", "\"pz\"", "\"circle1Collisions\"", "\"circle2Collisions\"", "\"collisionFrames\"",
                        "\"bottomFrame\"", "\"score\"", "\"scoreAreaIndex\"", "\"scoreAreaFrame\""})
    at.push_back(json.find(m));
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << json;
  EXPECT_NE(json.find('\n'), std::string::npos);  // indented
  std::string error;
  auto back = CompressedTrajectory::FromJson(json, error);
  ASSERT_TRUE(back) << error;
  // The outlet index is not in the record, so the caller supplies it. The path was built with 4
  // and comes back with 7, which shows that the argument decides. The class and the collider key
  // are not stored either and come back as defaults.
  BallTrajectory r = back->ToTrajectory(7);
  EXPECT_EQ(r.px, (std::vector<float>{0.f, 0.1f, 0.2f}));
  EXPECT_EQ(r.py, (std::vector<float>{0.f, -0.1f, -0.2f}));
  EXPECT_EQ(r.pz, (std::vector<float>{0.f, 1.f, 2.f}));
  EXPECT_EQ(r.index, 7);
  EXPECT_EQ(r.category, TrajectoryCategory::Left0Right0);  // the folder carries the class
  EXPECT_TRUE(r.colliderKey.empty());
  EXPECT_EQ(r.collisionFrames, t.collisionFrames);
  EXPECT_EQ(r.bottomFrame, 2);
  EXPECT_EQ(r.score, 20);
  EXPECT_EQ(r.scoreAreaIndex, 1);
  EXPECT_EQ(r.scoreAreaFrame, 2);
}

TEST(CompressedTrajectoryTest, RotationsStayBelowAFullTurn) {
  BallTrajectory t = Path(4, 0, TrajectoryCategory::Left0Right0, 0, "k");
  // 359.6 rounds to 360, a full turn, and must be stored as 0. 180.5 is a tie and goes to the even
  // 180.
  t.pz = {359.6f, 359.4f, 0.2f, 180.5f};
  CompressedTrajectory saved = CompressedTrajectory::FromTrajectory(t);
  EXPECT_EQ(saved.pz, (std::vector<int32_t>{0, 359, 0, 180}));
  // Files written elsewhere may hold a full turn or beyond; they are read within [0, 360).
  const std::string text = R"({"px":[0,0,0,0,0],"py":[0,0,0,0,0],"pz":[360,-1,720,359,-361],"circle1Collisions":[],"circle2Collisions":[],"collisionFrames":[],"bottomFrame":-1,"score":0,"scoreAreaIndex":0,"scoreAreaFrame":-1})";
  std::string error;
  auto read = CompressedTrajectory::FromJson(text, error);
  ASSERT_TRUE(read) << error;
  // Negative angles need more than a plain remainder: in C++ -361 % 360 is -1, which still has to
  // be raised by 360 to give 359. Likewise -1 gives 359, and 720 gives 0.
  EXPECT_EQ(read->ToTrajectory(0).pz, (std::vector<float>{0.f, 359.f, 0.f, 359.f, 359.f}));
  // A property over random angles: what is saved and read back is a whole degree in [0, 360).
  std::mt19937 random(7);
  std::uniform_real_distribution<float> angle(0.f, 360.f);
  BallTrajectory many = Path(500, 0, TrajectoryCategory::Left0Right0, 0, "k");
  // Rounding can make a float distribution return its upper bound. Stepping one float towards zero
  // keeps each input below 360, and an input of 0 stays 0.
  for (float& z : many.pz) z = std::nextafter(angle(random), 0.f);
  std::string json = CompressedTrajectory::FromTrajectory(many).ToJson();
  auto back = CompressedTrajectory::FromJson(json, error);
  ASSERT_TRUE(back) << error;
  BallTrajectory r = back->ToTrajectory(0);
  for (size_t i = 0; i < r.pz.size(); ++i) {
    EXPECT_GE(r.pz[i], 0.f) << many.pz[i];
    EXPECT_LT(r.pz[i], 360.f) << many.pz[i];
    // The error is measured around the circle. 359.7 is read back as 0, a plain difference of
    // 359.7, but the distance the other way round is 0.3. Without the min, each angle that wraps
    // would fail the half-degree limit.
    float diff = std::fabs(r.pz[i] - many.pz[i]);
    EXPECT_LE(std::min(diff, 360.f - diff), 0.5f) << many.pz[i];
  }
}

TEST(CompressedTrajectoryTest, IntegersAreTakenOnlyWhenExactly32Bit) {
  // A property over random numbers of every width, signed and unsigned: a record is read exactly
  // when each number fits 32 bits, and then with the same value.
  std::mt19937_64 random(11);
  for (int i = 0; i < 2000; ++i) {
    // Picks the width first, 1 to 64 bits, then shifts a random 64-bit number down to it.
    // Unshifted numbers would nearly all be too large for 32 bits, leaving the accepted side
    // almost untested. The shift is 0 to 63, as shifting by 64 would be undefined.
    const int bits = static_cast<int>(random() % 64) + 1;
    const uint64_t magnitude = random() >> (64 - bits);
    // A minus sign is used only when the magnitude fits a signed 64-bit number, so that the
    // negation further down cannot overflow. A magnitude of 0 may become "-0", which has to be
    // read as 0.
    const bool negative = random() % 2 && magnitude <= static_cast<uint64_t>(INT64_MAX);
    const std::string text = negative ? "-" + std::to_string(magnitude) : std::to_string(magnitude);
    // The range is not symmetric: -2147483648 fits 32 bits, but 2147483648 does not.
    const bool fits = negative ? magnitude <= 2147483648ull : magnitude <= 2147483647ull;
    // The same number stands in an array and in a single member, so both ways of reading are held
    // to the same limit. "py" and "pz" have one entry each to match "px"; otherwise the record
    // would be refused for its lengths and not for the number.
    const std::string json = "{\"px\":[" + text + "],\"py\":[0],\"pz\":[0],\"circle1Collisions\":[],\"circle2Collisions\":[]," +
                             "\"collisionFrames\":[],\"bottomFrame\":-1,\"score\":" + text +
                             ",\"scoreAreaIndex\":0,\"scoreAreaFrame\":-1}";
    std::string error;
    auto r = CompressedTrajectory::FromJson(json, error);
    ASSERT_EQ(r.has_value(), fits) << text << " -> " << error;
    if (r) {
      const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
      EXPECT_EQ(r->px[0], value) << text;
      EXPECT_EQ(r->score, value) << text;
    }
  }
}

// Members missing from a file take a new record's values: empty arrays, -1 for the two frames, 0
// for the rest.
TEST(CompressedTrajectoryTest, MissingMembersTakeANewRecordsValues) {
  std::string error;
  auto r = CompressedTrajectory::FromJson(R"({"px":[1,2],"py":[3,4],"pz":[5,6]})", error);
  ASSERT_TRUE(r) << error;
  EXPECT_EQ(r->px, (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(r->circle1Collisions.empty() && r->circle2Collisions.empty() && r->collisionFrames.empty());
  EXPECT_EQ(r->bottomFrame, -1);
  EXPECT_EQ(r->scoreAreaFrame, -1);
  EXPECT_EQ(r->score, 0);
  EXPECT_EQ(r->scoreAreaIndex, 0);
  // An empty object is a valid record with no samples: three missing position arrays are all empty
  // and so agree in length. Later tests rely on this, using "{}" as a file that would load if it
  // were reached.
  auto empty = CompressedTrajectory::FromJson("{}", error);
  ASSERT_TRUE(empty) << error;
  EXPECT_TRUE(empty->px.empty());
  EXPECT_EQ(empty->bottomFrame, -1);
}

TEST(CompressedTrajectoryTest, DamagedRecordsAreRefused) {
  // The members after the position arrays, all valid, with the closing brace. Cases that damage
  // only "px", "py" or "pz" append it, so nothing else in the record can be the cause of the
  // refusal.
  const std::string tail = R"("circle1Collisions":[],"circle2Collisions":[],"collisionFrames":[],"bottomFrame":-1,"score":0,"scoreAreaIndex":0,"scoreAreaFrame":-1})";
  struct Case {
    std::string text;
    std::string reason;
  };
  for (const Case& c : std::vector<Case>{
           {"{\"px\":[1,2", "not JSON"},
           {"[1,2,3]", "not a trajectory record"},
           {"null", "not a trajectory record"},
           // A missing "px" is an empty one, which the other arrays do not match.
           {R"({"py":[1],"pz":[1],)" + tail, "differ in length"},
           {R"({"px":{},"py":[1],"pz":[1],)" + tail, "\"px\" is not an array"},
           {R"({"px":[1],"py":[1],"pz":[1],"circle1Collisions":[],"circle2Collisions":[],"collisionFrames":[],"bottomFrame":"1","score":0,"scoreAreaIndex":0,"scoreAreaFrame":-1})",
            "\"bottomFrame\""},
           {R"({"px":[1.5],"py":[1],"pz":[1],)" + tail, "not a 32-bit integer"},
           {R"({"px":[1,2],"py":[1],"pz":[1,2],)" + tail, "differ in length"},
           {R"({"px":[1],"py":[1],"pz":[1],"circle1Collisions":[3],"circle2Collisions":[],"collisionFrames":[],"bottomFrame":-1,"score":0,"scoreAreaIndex":0,"scoreAreaFrame":-1})",
            "sample 3 of 1"},
           {R"({"px":[1],"py":[1],"pz":[1],"circle1Collisions":[],"circle2Collisions":[],"collisionFrames":[],"bottomFrame":5,"score":0,"scoreAreaIndex":0,"scoreAreaFrame":-1})",
            "not a sample"},
           {R"({"px":[1],"py":[1],"pz":[1],"circle1Collisions":[],"circle2Collisions":[],"collisionFrames":[],"bottomFrame":-1,"score":99999999999,"scoreAreaIndex":0,"scoreAreaFrame":-1})",
            "\"score\""},
           // Past 2^63: a signed read would wrap these to -1 and -2^31.
           {R"({"px":[18446744073709551615],"py":[1],"pz":[1],)" + tail, "not a 32-bit integer"},
           {R"({"px":[1],"py":[1],"pz":[18446744071562067968],)" + tail, "not a 32-bit integer"},
           {R"({"px":[1],"py":[1],"pz":[1],"circle1Collisions":[],"circle2Collisions":[],"collisionFrames":[],"bottomFrame":-1,"score":18446744073709551615,"scoreAreaIndex":0,"scoreAreaFrame":-1})",
            "\"score\""},
           {R"({"px":[1],"py":[1],"pz":[1],"circle1Collisions":[],"circle2Collisions":[],"collisionFrames":[],"bottomFrame":18446744073709551615,"score":0,"scoreAreaIndex":0,"scoreAreaFrame":-1})",
            "\"bottomFrame\""}}) {
    std::string error;
    EXPECT_FALSE(CompressedTrajectory::FromJson(c.text, error)) << c.text;
    // The reason is matched as a part of the message, so that a record refused for some other
    // cause than the intended one fails the test.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
  }
  // Absurd sample counts are refused before anything is kept.
  std::string big = "{\"px\":[";
  // The loop runs up to and including kMaxSamples, which writes one entry more than the limit.
  // "py" and "pz" are left empty, yet the error has to be about the count, so the limit must be
  // reported ahead of the difference in length.
  for (size_t i = 0; i <= CompressedTrajectory::kMaxSamples; ++i) big += i ? ",0" : "0";
  big += "],\"py\":[],\"pz\":[]," + tail;
  std::string error;
  EXPECT_FALSE(CompressedTrajectory::FromJson(big, error));
  EXPECT_NE(error.find("too many entries in \"px\""), std::string::npos) << error;
}

TEST_F(TrajectoryFilesTest, CheckNamesEveryMissingScore) {
  BallGame* game = NewGame();
  EXPECT_FALSE(game->CheckTrajectoryData());
  EXPECT_EQ(log.Count("没有轨迹数据", LogType::Error), 1);
  // Scores 1 to 4 are recorded for outlet 0 and score 2 once more for outlet 1. The check counts
  // by class and score across outlets, hence two entries for score 2. Score 5 is left out on
  // purpose.
  game->requiredScores = {1, 2, 3, 4, 5};
  for (int s = 1; s <= 4; ++s) game->recordedTrajectories.push_back(Path(2, 0, TrajectoryCategory::Left0Right0, s, "k"));
  game->recordedTrajectories.push_back(Path(2, 1, TrajectoryCategory::Left0Right0, 2, "k"));
  log.Clear();
  EXPECT_FALSE(game->CheckTrajectoryData());
  auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 2u);
  const std::string& stats = entries[0].message;
  // rfind with position 0 matches only at the start, so this is a prefix test. Score 5 has no line
  // in the statistics, because scores without data are left out there; it is named only in the
  // second message.
  EXPECT_EQ(stats.rfind("轨迹数据数量统计：\n类型 Left0Right0:\n    分数 1: 1 条\n    分数 2: 2 条\n    分数 3: 1 条\n    分数 4: 1 条\n类型 Left0Right1:\n    无数据\n", 0), 0u)
      << stats;
  EXPECT_EQ(entries[1].type, LogType::Error);
  const std::string& missing = entries[1].message;
  EXPECT_EQ(missing.rfind("轨迹数据缺失情况如下：\n类型 Left0Right0 缺少分数 5 的数据\n类型 Left0Right1 缺少所有分数数据\n", 0), 0u) << missing;
  EXPECT_EQ(log.Count("缺少所有分数数据"), 1);
  size_t lines = std::count(missing.begin(), missing.end(), '\n');
  EXPECT_EQ(lines, 15u);  // the header, one score, 14 empty classes
  // The enum's Invalid value is not a class that needs data, so it must not be listed as missing.
  EXPECT_EQ(missing.find("Invalid"), std::string::npos);

  // Every valid class with every required score: complete.
  game->recordedTrajectories.clear();
  for (int c = 0; c < 15; ++c)
    for (int s = 1; s <= 5; ++s) game->recordedTrajectories.push_back(Path(2, 0, static_cast<TrajectoryCategory>(c), s, "k"));
  EXPECT_TRUE(game->CheckTrajectoryData());
}

TEST_F(TrajectoryFilesTest, SaveThenLoadRoundTripsTheTree) {
  BallGame* game = NewGame();
  // Four paths in four different groups of outlet, class and score, each with its own number of
  // samples (5, 3, 4 and 6), so that a loaded path can match only one of them.
  std::vector<BallTrajectory> saved = {
      Path(5, 0, TrajectoryCategory::Left1Right0, 10, "Circle1bottom010"),
      Path(3, 0, TrajectoryCategory::Left1Right0, 20, "Circle1bottom020"),
      Path(4, 0, TrajectoryCategory::Left0Right2, 10, "Circle2Circle2bottom010"),
      Path(6, 2, TrajectoryCategory::Left1Right0, 10, "Circle1Circle1bottom210"),
  };
  // Only the first path has collisions, and its frames stay within its five samples, 0 to 4. A
  // frame of 5 would be refused on loading.
  saved[0].circle1Collisions = {2};
  saved[0].collisionFrames = {2, 4};
  saved[0].bottomFrame = 4;
  saved[0].scoreAreaFrame = 3;
  saved[0].scoreAreaIndex = 1;
  game->recordedTrajectories = saved;
  ASSERT_TRUE(game->SaveTrajectoriesToJson(true));
  auto files = FilesUnder(TrajectoryRoot());
  ASSERT_EQ(files.size(), 4u);
  std::set<std::string> folders;
  for (auto& f : files) {
    // The first component below the base folder is the folder of this save. Its name contains the
    // time, so it is taken from the path and only its prefix is checked; what follows it is
    // outlet/class/score.
    fs::path save = TrajectoryRoot() / *fs::relative(f, TrajectoryRoot()).begin();
    EXPECT_EQ(save.filename().string().rfind("BallTrajectories_", 0), 0u);
    folders.insert(fs::relative(f.parent_path(), save).string());
    // Numbering starts again at 0000 in each score folder, and each folder here holds one path.
    // The time in the name cannot be predicted, so only the length of the name is compared.
    EXPECT_TRUE(f.filename().string().rfind("trajectory_0000_", 0) == 0) << f;
    EXPECT_EQ(f.filename().string().size(), std::string("trajectory_0000_HHmmssfff.json").size());
  }
  EXPECT_EQ(folders, (std::set<std::string>{"0/Left1Right0/10", "0/Left1Right0/20", "0/Left0Right2/10", "2/Left1Right0/10"}));
  EXPECT_EQ(log.Count("所有轨迹数据已按本次记录文件夹/出球口/TrajectoryCategory.json方式保存完成，文件夹: BallTrajectories_"), 1);
  EXPECT_EQ(log.Count("出球口 0 类型 Left1Right0 得分 10 的轨迹数据已保存到: "), 1);
  EXPECT_EQ(log.Count("保存轨迹 0: 碰撞信息 - Circle1碰撞: 1次, Circle2碰撞: 0次, 总碰撞: 2次, Bottom碰撞帧: 4"), 1);
  EXPECT_EQ(log.Count("总出球口组数: 2\n总轨迹数: 4"), 1);

  game->recordedTrajectories.clear();
  game->LoadLatestTrajectoryFile();
  EXPECT_EQ(log.Count("找到 1 个轨迹文件夹"), 1);
  ASSERT_EQ(game->recordedTrajectories.size(), 4u);
  EXPECT_EQ(log.Count("共 4 条轨迹"), 1);
  // Leaves out the class and the collider key, which the record does not hold. Exact float
  // comparison works because Path makes positions and angles that survive the scaling unchanged.
  auto same = [](const BallTrajectory& a, const BallTrajectory& b) {
    return a.px == b.px && a.py == b.py && a.pz == b.pz && a.circle1Collisions == b.circle1Collisions &&
           a.circle2Collisions == b.circle2Collisions && a.collisionFrames == b.collisionFrames && a.bottomFrame == b.bottomFrame &&
           a.index == b.index && a.score == b.score && a.scoreAreaIndex == b.scoreAreaIndex && a.scoreAreaFrame == b.scoreAreaFrame;
  };
  // Looks each saved path up in the whole list, since the order after loading follows the folders
  // and not the order of recording. Exactly one match rules out both loss and double loading.
  for (const BallTrajectory& s : saved) {
    int matches = 0;
    for (const BallTrajectory& l : game->recordedTrajectories) matches += same(s, l);
    EXPECT_EQ(matches, 1) << s.colliderKey;
  }
}

TEST_F(TrajectoryFilesTest, GroupsAreCappedAndDuplicatesMerged) {
  BallGame* game = NewGame();
  // Thirty different keys in a single group of outlet, class and score, so that only the cap can
  // remove any of them.
  for (int i = 0; i < 30; ++i)
    game->recordedTrajectories.push_back(Path(2, 1, TrajectoryCategory::Left2Right1, 50, "key" + std::to_string(i)));
  game->recordedTrajectories.push_back(Path(2, 1, TrajectoryCategory::Left0Right0, 10, "same"));
  game->recordedTrajectories.push_back(Path(3, 1, TrajectoryCategory::Left0Right0, 10, "same"));
  game->recordedTrajectories.push_back(Path(2, 1, TrajectoryCategory::Left0Right0, 10, ""));  // touched nothing
  ASSERT_TRUE(game->SaveTrajectoriesToJson(true));
  // Saving also trims the list in memory: 25 of the 30 keys, one of the two "same" paths, and none
  // for the path with an empty key, which makes 26. The files on disk must agree with that number.
  ASSERT_EQ(game->recordedTrajectories.size(), 26u);
  bool lastKept = false;
  for (auto& t : game->recordedTrajectories) lastKept |= t.colliderKey == "key29";
  EXPECT_TRUE(lastKept);  // a full group always takes the newest path in
  auto files = FilesUnder(TrajectoryRoot());
  ASSERT_EQ(files.size(), 26u);
  std::set<std::string> names;
  // The first 15 characters are "trajectory_" and the four-digit number, without the time. With 25
  // different names running from 0000 to 0024, the numbers have no gaps.
  for (auto& f : files)
    if (f.parent_path().filename() == "50") names.insert(f.filename().string().substr(0, 15));
  EXPECT_EQ(names.size(), 25u);
  EXPECT_EQ(*names.begin(), "trajectory_0000");
  EXPECT_EQ(*names.rbegin(), "trajectory_0024");
  // The first of the two identical sequences stays.
  for (auto& t : game->recordedTrajectories) {
    if (t.colliderKey == "same") {
      // The two "same" paths differ only in length, 2 and 3 samples, so the length tells which one
      // was kept.
      EXPECT_EQ(t.px.size(), 2u);
    }
  }
}

TEST_F(TrajectoryFilesTest, RefusedSavesChangeNothing) {
  BallGame* game = NewGame();
  game->recordedTrajectories.push_back(Path(2, 0, TrajectoryCategory::Left0Right0, 10, "k"));
  // Passing false makes the save depend on the completeness check, which a single path cannot
  // meet. Passing true skips that check but not the one on GroupCount. Both refusals must come
  // before the list is trimmed or any folder is created, which the last two checks confirm.
  EXPECT_FALSE(game->SaveTrajectoriesToJson(false));  // incomplete
  game->GroupCount = 0;
  EXPECT_FALSE(game->SaveTrajectoriesToJson(true));
  EXPECT_EQ(log.Count("保存轨迹数据失败: GroupCount must be at least 1", LogType::Error), 1);
  EXPECT_EQ(game->recordedTrajectories.size(), 1u);
  EXPECT_FALSE(fs::exists(TrajectoryRoot()));
}

TEST_F(TrajectoryFilesTest, SavesInTheSameSecondKeepTheirOwnFolders) {
  BallGame* game = NewGame();
  for (int i = 0; i < 3; ++i) {
    // The list is replaced each time, so each save writes exactly one file. Three saves normally
    // fall within one second, and a folder name made of the time alone would then put them all in
    // the same folder.
    game->recordedTrajectories = {Path(2, 0, TrajectoryCategory::Left0Right0, 10, "k" + std::to_string(i))};
    ASSERT_TRUE(game->SaveTrajectoriesToJson(true));
  }
  std::set<std::string> saves;
  for (auto& e : fs::directory_iterator(TrajectoryRoot())) saves.insert(e.path().filename().string());
  EXPECT_EQ(saves.size(), 3u);
  EXPECT_EQ(FilesUnder(TrajectoryRoot()).size(), 3u);
  for (auto& s : saves) EXPECT_EQ(s.rfind("BallTrajectories_", 0), 0u);
  // An empty forced save still makes its folder.
  game->recordedTrajectories.clear();
  EXPECT_TRUE(game->SaveTrajectoriesToJson(true));
  // Counts the direct entries of the base folder: three earlier saves and the empty one.
  EXPECT_EQ(std::distance(fs::directory_iterator(TrajectoryRoot()), fs::directory_iterator()), 4);
}

TEST_F(TrajectoryFilesTest, LoadingSkipsBadFilesAndFoldersAndKeepsTheRest) {
  BallGame* game = NewGame();
  game->recordedTrajectories = {Path(3, 1, TrajectoryCategory::Left1Right0, 10, "a"),
                                Path(4, 1, TrajectoryCategory::Left1Right0, 10, "b")};
  ASSERT_TRUE(game->SaveTrajectoriesToJson(true));
  // Only one save exists at this point, so the first entry is that save. It has to be read before
  // the Backup folder is added, as iteration order is unspecified.
  fs::path save = *fs::directory_iterator(TrajectoryRoot());
  fs::path scoreFolder = save / "1" / "Left1Right0" / "10";
  WriteText(scoreFolder / "trajectory_0000_000000000.json", "{ damaged");  // sorts first
  WriteText(scoreFolder / "notes.txt", "not a trajectory");
  // One unreadable name at each level: outlet, class and score. The files hold "{}", a valid
  // record, so a folder accepted by mistake would add a path and break the count at the end.
  WriteText(save / "west" / "Left0Right0" / "10" / "trajectory_0000_000000000.json", "{}");
  WriteText(save / "1" / "Sideways" / "10" / "trajectory_0000_000000000.json", "{}");
  WriteText(save / "1" / "Left1Right0" / "many" / "trajectory_0000_000000000.json", "{}");
  // Not a save folder, newer: never picked.
  WriteText(TrajectoryRoot() / "Backup" / "1" / "Left0Right0" / "10" / "trajectory_0000_000000000.json", "{}");

  game->recordedTrajectories.clear();
  game->LoadLatestTrajectoryFile();
  EXPECT_EQ(log.Count("加载最新轨迹文件夹: " + save.filename().string()), 1);
  EXPECT_EQ(log.Count("加载轨迹数据失败: ", LogType::Error), 1);
  EXPECT_EQ(log.Count("无法解析出球口文件夹名: west", LogType::Warning), 1);
  EXPECT_EQ(log.Count("无法解析类型文件夹名: Sideways", LogType::Warning), 1);
  EXPECT_EQ(log.Count("无法解析得分文件夹名: many", LogType::Warning), 1);
  // The number here is of the .json files found in the folder, the damaged one included: 1 + 2 =
  // 3. notes.txt is not counted. Only two paths reach the list.
  EXPECT_EQ(log.Count("从出球口 1 类型 Left1Right0 得分 10 加载了 3 条轨迹"), 1);
  // The damaged file did not take the good ones with it.
  ASSERT_EQ(game->recordedTrajectories.size(), 2u);
  // The index comes from the outlet folder's name, "1", as the record does not store it.
  for (auto& t : game->recordedTrajectories) EXPECT_EQ(t.index, 1);
}

TEST_F(TrajectoryFilesTest, EntriesThatCannotBeExaminedAreSkippedAndLogged) {
  BallGame* game = NewGame();
  game->recordedTrajectories = {Path(3, 1, TrajectoryCategory::Left1Right0, 10, "a"),
                                Path(4, 1, TrajectoryCategory::Left1Right0, 20, "b"),
                                Path(5, 1, TrajectoryCategory::Left1Right0, 30, "c")};
  ASSERT_TRUE(game->SaveTrajectoriesToJson(true));
  fs::path save = *fs::directory_iterator(TrajectoryRoot());
  // Links pointing at themselves, at every level of the tree; each sorts before the saves.
  std::vector<fs::path> loops = {save / "0loop", save / "1" / "0loop", save / "1" / "Left1Right0" / "0loop",
                                 save / "1" / "Left1Right0" / "10" / "trajectory_0.json"};
  // A relative target is resolved from the link's own folder, so a link to its own file name leads
  // back to itself, and asking what it points to fails. One such entry must cost a warning and not
  // end the whole load.
  for (auto& l : loops) fs::create_symlink(l.filename(), l);
  bool unprivileged = geteuid() != 0;  // permissions do not hold the superuser back
  fs::path locked = save / "1" / "Left1Right0" / "5";
  if (unprivileged) {
    // Holds a valid record, so the list would have four paths if this folder were read. With no
    // permissions the folder can still be recognised as one, but its contents cannot be listed,
    // which gives a different warning from the links.
    WriteText(locked / "trajectory_0000_000000000.json", "{}");
    fs::permissions(locked, fs::perms::none);
  }
  game->recordedTrajectories.clear();
  game->LoadLatestTrajectoryFile();
  // Permissions are restored before the checks, so the folder can be listed and deleted again
  // whatever they find.
  if (unprivileged) fs::permissions(locked, fs::perms::owner_all);
  EXPECT_EQ(game->recordedTrajectories.size(), 3u);
  // The messages print the base folder in its joined form, so they are matched from the save on.
  EXPECT_EQ(log.Count("无法读取轨迹目录项: ", LogType::Warning), static_cast<int>(loops.size()));
  // The relative path is worked out from the text alone. fs::relative would follow the links and
  // throw on these loops.
  for (auto& l : loops)
    EXPECT_EQ(log.Count(l.lexically_relative(TrajectoryRoot()).string() + ": ", LogType::Warning), 1) << l;
  if (unprivileged) {
    EXPECT_EQ(log.Count("无法读取轨迹文件夹: ", LogType::Warning), 1);
    EXPECT_EQ(log.Count(locked.lexically_relative(TrajectoryRoot()).string() + ": ", LogType::Warning), 1);
  }
  EXPECT_EQ(log.Count("从文件夹 " + save.filename().string() + " 加载完成，共 3 条轨迹"), 1);
  EXPECT_EQ(log.Count("失败", LogType::Error), 0);
}

TEST_F(TrajectoryFilesTest, NamesFromOutsideStayUnderTheBaseFolder) {
  BallGame* game = NewGame();
  // A valid record, so a refusal can only be due to where the name leads. If the path were
  // followed, the list would not be empty.
  WriteText(root_ / "outside.json", CompressedTrajectory::FromTrajectory(Path(2, 0, TrajectoryCategory::Left0Right0, 1, "k")).ToJson());
  game->LoadTrajectoriesFromJson("../outside.json");
  game->LoadTrajectoriesFromFolder("../data");
  EXPECT_TRUE(game->recordedTrajectories.empty());
  EXPECT_EQ(log.Count("加载轨迹数据失败: \"../outside.json\" is not a file under", LogType::Error), 1);
  EXPECT_EQ(log.Count("从文件夹加载轨迹数据失败: \"../data\" is not a name", LogType::Error), 1);

  // A file directly under the base folder may be loaded by name. It has no outlet folder above it,
  // and the log reports outlet 0.
  WriteText(TrajectoryRoot() / "one.json", CompressedTrajectory::FromTrajectory(Path(2, 0, TrajectoryCategory::Left0Right0, 1, "k")).ToJson());
  game->LoadTrajectoriesFromJson("one.json");
  ASSERT_EQ(game->recordedTrajectories.size(), 1u);
  EXPECT_EQ(log.Count("成功加载轨迹数据，出球口: 0，共 1 个球体"), 1);
  game->LoadTrajectoriesFromJson("missing.json");
  EXPECT_EQ(log.Count("文件不存在: ", LogType::Error), 1);
  game->LoadTrajectoriesFromFolder("BallTrajectories_none");
  EXPECT_EQ(log.Count("轨迹文件夹不存在: ", LogType::Error), 1);
  EXPECT_EQ(game->recordedTrajectories.size(), 1u);  // a missing folder leaves the list alone
}

TEST_F(TrajectoryFilesTest, LatestFolderNeedsTheBaseFolderAndASave) {
  BallGame* game = NewGame();
  // Two separate cases: first the base folder itself is missing, then it exists but its only
  // folder lacks the BallTrajectories_ prefix. Both are logged as warnings, not errors, and the
  // second reports zero folders found before it warns.
  game->LoadLatestTrajectoryFile();
  EXPECT_EQ(log.Count("轨迹数据目录不存在: ", LogType::Warning), 1);
  fs::create_directories(TrajectoryRoot() / "Other");
  game->LoadLatestTrajectoryFile();
  EXPECT_EQ(log.Count("找到 0 个轨迹文件夹"), 1);
  EXPECT_EQ(log.Count("没有找到轨迹文件夹", LogType::Warning), 1);
}

}  // namespace
}  // namespace MiniGameTest
