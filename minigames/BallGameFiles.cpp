// The file side of BallGame: the completeness check, saving the recorded paths as a folder tree
// by outlet, class and score, and loading such a tree or one file back.
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

#include "core/SafePath.h"
#include "minigames/BallGame.h"
#include "minigames/CompressedTrajectory.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Random.h"

namespace fs = std::filesystem;
using Engine::EngineLog;

namespace {

// CheckTrajectoryData sizes its arrays by this and uses a path's class as the index, so only
// values 0 to 14 may be used there.
constexpr int kCategoryCount = 15;  // the valid ones, Invalid left out

// The separator goes in front of each part but the first, so an empty list gives an empty string
// and a single part comes back unchanged.
std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

// Local time as the names of saves and files spell it.
struct LocalTime {
  std::tm tm{};
  int millis = 0;
};

// The calendar fields and the milliseconds come from one clock reading, so they describe the same
// moment. localtime_r fills the caller's struct instead of a static one shared by the process.
LocalTime Now() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  LocalTime lt;
  localtime_r(&t, &lt.tm);
  lt.millis = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return lt;
}

// tm_year counts from 1900 and tm_mon from 0, hence the two offsets. Zero padding gives the fields
// a fixed width, so names sort by time. LoadLatestTrajectoryFile finds saves by this prefix;
// change both together.
std::string SaveFolderName(const LocalTime& t) {
  return fmt::format("BallTrajectories_{:04}{:02}{:02}_{:02}{:02}{:02}", t.tm.tm_year + 1900, t.tm.tm_mon + 1,
                     t.tm.tm_mday, t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec);
}

// Number 7 at 09:05:03.042 gives trajectory_0007_090503042.json. The number keeps names in one
// score folder distinct even within the same millisecond, and the loader accepts only names with
// this prefix and suffix.
std::string FileName(int number, const LocalTime& t) {
  return fmt::format("trajectory_{:04}_{:02}{:02}{:02}{:03}.json", number, t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec, t.millis);
}

// Succeeds only when the whole text is one 32-bit number: "12", "+12" and "-3" parse, while "",
// "+", " 12", "12a" and 3000000000 give nothing. from_chars does not take a leading plus, so it is
// stepped over by hand.
std::optional<int32_t> ParseDecimal(const std::string& text) {
  int32_t value = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  auto [at, ec] = std::from_chars(begin, end, value);
  if (begin == end || ec != std::errc() || at != end) return std::nullopt;
  return value;
}

// A folder under `root` named from data; refused names never reach the file system.
std::string ChildPath(const std::string& root, const std::string& name) {
  auto joined = Halvorn::SafePath::Join(root, name);
  // Both SaveTrajectoriesToJson and LoadTrajectoriesFromFolder call this inside a try block that
  // logs the message, so one refused name ends the whole save or load.
  if (!joined) throw std::runtime_error("\"" + name + "\" is not a name for a folder under " + root);
  return *joined;
}

// Returns true only when the folder was made by this call, which lets the save log a creation;
// false means it was there already, and failure throws.
bool EnsureFolder(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return false;
  // create_directories also returns false when the folder has appeared since the test above, so a
  // second look decides whether this is a failure.
  if (!fs::create_directories(path, ec) && !fs::is_directory(path)) throw std::runtime_error("cannot create " + path + ": " + ec.message());
  return true;
}

// Entries of a folder, sorted by name, so loads do not depend on the file system's order. A
// folder that cannot be read, or an entry that cannot be examined (a link looping on itself),
// is logged and skipped, so it does not take the rest of the tree with it.
std::vector<fs::directory_entry> Listing(const fs::path& folder, bool folders) {
  std::vector<fs::directory_entry> out;
  std::error_code ec;  // left set only by opening or advancing through the folder
  // The error_code overloads report failures through ec instead of throwing; a failed step forward
  // ends the loop and is logged after it.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& e = *it;
    // These tests follow links, so a link to a folder counts as a folder and a link to a file as a
    // file.
    bool wanted = folders ? e.is_directory(ec) : e.is_regular_file(ec);
    if (ec) {
      EngineLog::LogWarning("无法读取轨迹目录项: " + e.path().string() + ": " + ec.message());
      ec.clear();
      continue;
    }
    if (wanted) out.push_back(e);
  }
  if (ec) EngineLog::LogWarning("无法读取轨迹文件夹: " + folder.string() + ": " + ec.message());
  // Names compare as text, not as numbers, so outlet folder "10" is loaded before "2".
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return out;
}

// The length test comes first: it stops prefix and suffix from sharing characters and keeps the
// size subtraction from wrapping below zero. An empty suffix matches any ending.
bool Matches(const std::string& name, const std::string& prefix, const std::string& suffix) {
  return name.size() >= prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Groups in the order their keys first appear.
template <class Key, class Value>
struct Ordered {
  std::vector<std::pair<Key, Value>> items;
  // Searches linearly and adds a default value for a new key. The returned reference holds only
  // until another key is added, since the vector may then move its items.
  Value& operator[](const Key& key) {
    for (auto& [k, v] : items)
      if (k == key) return v;
    items.emplace_back(key, Value{});
    return items.back().second;
  }
};

}  // namespace

std::string BallGame::TrajectoryBasePath() {
  return (fs::path(Engine::Application::dataPath) / ".." / "TrajectoryData").string();
}

// Tallies the paths by class and score over all outlets together, then lists what is missing. With
// required scores 1 and 5, a class that only has score 1 adds one line, for 5. Any line makes the
// result false, which stops an unforced save before it changes or writes anything.
bool BallGame::CheckTrajectoryData() {
  if (recordedTrajectories.empty()) {
    EngineLog::LogError("没有轨迹数据");
    return false;
  }
  std::array<std::set<int32_t>, kCategoryCount> scores;
  std::array<Ordered<int32_t, int>, kCategoryCount> counts;
  for (const BallTrajectory& t : recordedTrajectories) {
    int c = static_cast<int>(t.category);
    // Guards the array accesses below; a path whose class is out of range counts towards nothing.
    if (c < 0 || c >= kCategoryCount) continue;
    scores[c].insert(t.score);
    ++counts[c][t.score];
  }
  std::vector<std::string> missing;
  std::vector<std::string> stats{"轨迹数据数量统计："};
  for (int c = 0; c < kCategoryCount; ++c) {
    std::string name = TrajectoryCategories::Name(static_cast<TrajectoryCategory>(c));
    // A class without any path gets a single line instead of one per required score, and so counts
    // as missing even when requiredScores is empty.
    if (scores[c].empty()) {
      missing.push_back(fmt::format("类型 {0} 缺少所有分数数据", name));
    } else {
      for (int32_t required : requiredScores)
        if (!scores[c].count(required)) missing.push_back(fmt::format("类型 {0} 缺少分数 {1} 的数据", name, required));
    }
    stats.push_back(fmt::format("类型 {0}:", name));
    if (counts[c].items.empty()) stats.push_back("    无数据");
    for (auto& [score, n] : counts[c].items) stats.push_back(fmt::format("    分数 {0}: {1} 条", score, n));
  }
  EngineLog::LogDebug(Join(stats, "\n"));
  if (!missing.empty()) {
    EngineLog::LogError("轨迹数据缺失情况如下：\n" + Join(missing, "\n"));
    return false;
  }
  return true;
}

// Works in three stages: thin out the recorded paths, group the survivors by outlet and class,
// then write one file per path. The thinning is done in place, so recordedTrajectories keeps only
// the chosen paths afterwards, even if writing fails.
bool BallGame::SaveTrajectoriesToJson(bool forceSave) {
  // The random slot below is drawn from 0 to GroupCount - 1, a range that needs at least one
  // value. Testing here also leaves the recorded paths untouched on refusal.
  if (GroupCount < 1) {
    EngineLog::LogError(fmt::format("保存轨迹数据失败: GroupCount must be at least 1, not {0}", GroupCount));
    return false;
  }
  if (!forceSave && !CheckTrajectoryData()) return false;

  // At most GroupCount paths per outlet, class and score; later ones displace earlier ones at random.
  using GroupKey = std::pair<TrajectoryCategory, int32_t>;
  Ordered<int32_t, Ordered<GroupKey, std::vector<BallTrajectory>>> groups;
  // One draw from the engine's generator seeds a local one, so a save takes a single number from
  // the shared sequence however many paths it holds.
  std::mt19937 generator(Engine::Random::Generator()());
  std::uniform_int_distribution<int> slot(0, GroupCount - 1);
  for (BallTrajectory& t : recordedTrajectories) {
    auto& group = groups[t.index][{t.category, t.score}];
    // With GroupCount 25 the first 25 paths fill slots 0 to 24, and the 26th overwrites one of
    // them. Paths are moved out, which leaves recordedTrajectories with emptied elements until it
    // is cleared and refilled.
    if (static_cast<int32_t>(group.size()) < GroupCount) group.push_back(std::move(t));
    else group[slot(generator)] = std::move(t);
  }
  // One path per collider sequence (for landed balls: colliders, outlet and score).
  recordedTrajectories.clear();
  // The tests for samples and a key come before the insert, so a path without samples cannot claim
  // a key. Repeats are dropped after the cap and not refilled: a group of 25 with 3 repeats ends
  // with 22.
  std::set<std::string> keys;
  for (auto& [outlet, byGroup] : groups.items)
    for (auto& [key, paths] : byGroup.items)
      for (BallTrajectory& t : paths)
        if (!t.px.empty() && !t.colliderKey.empty() && keys.insert(t.colliderKey).second)
          recordedTrajectories.push_back(std::move(t));

  try {
    // The tree points into recordedTrajectories, so that vector must not grow, shrink or be
    // reordered until the summary is built.
    Ordered<int32_t, Ordered<TrajectoryCategory, std::vector<const BallTrajectory*>>> tree;
    for (const BallTrajectory& t : recordedTrajectories) tree[t.index][t.category].push_back(&t);

    // Taken once, so the numbered names tried below share one time and differ only in their
    // ending.
    LocalTime started = Now();
    std::string base = TrajectoryBasePath();
    std::string folderName = SaveFolderName(started);
    // A second save within the same second gets a folder of its own.
    for (int n = 1; fs::exists(fs::path(base) / folderName); ++n) folderName = SaveFolderName(started) + "_" + std::to_string(n);
    std::string saveFolder = ChildPath(base, folderName);
    EngineLog::LogDebug("轨迹数据保存路径: " + saveFolder);
    if (EnsureFolder(base)) EngineLog::LogDebug("创建基础目录: " + base);
    if (EnsureFolder(saveFolder)) EngineLog::LogDebug("创建轨迹文件夹: " + saveFolder);

    for (auto& [outlet, byCategory] : tree.items) {
      // The record in the file has no outlet number, so this folder name is the only place it is
      // kept; the loader parses it back.
      std::string outletFolder = ChildPath(saveFolder, std::to_string(outlet));
      EnsureFolder(outletFolder);
      for (auto& [category, paths] : byCategory.items) {
        std::string categoryName = TrajectoryCategories::Name(category);
        // The loader skips a class folder whose name TrajectoryCategories::Parse does not accept,
        // so names written here must stay readable by it.
        std::string categoryFolder = ChildPath(outletFolder, categoryName);
        EnsureFolder(categoryFolder);
        // Unlike the groups above, a std::map sorts its keys, so score folders are written and
        // logged in ascending order.
        std::map<int32_t, std::vector<const BallTrajectory*>> byScore;
        for (const BallTrajectory* t : paths) byScore[t->score].push_back(t);
        for (auto& [score, scored] : byScore) {
          std::string scoreFolder = ChildPath(categoryFolder, std::to_string(score));
          EnsureFolder(scoreFolder);
          for (size_t i = 0; i < scored.size(); ++i) {
            const BallTrajectory& t = *scored[i];
            CompressedTrajectory record = CompressedTrajectory::FromTrajectory(t);
            if (!t.px.empty()) {
              EngineLog::LogDebug(fmt::format("保存轨迹 {0}: 原始值 X={1}, Y={2}, Z={3}", i, t.px[0], t.py.empty() ? 0.f : t.py[0],
                                         t.pz.empty() ? 0.f : t.pz[0]));
              // The first sample is logged before and after conversion to make rounding visible:
              // positions are stored in hundredths, so dividing by 100 shows what a load will give
              // back.
              int32_t x = record.px[0], y = record.py.empty() ? 0 : record.py[0], z = record.pz.empty() ? 0 : record.pz[0];
              EngineLog::LogDebug(fmt::format("保存轨迹 {0}: 转换后 X={1} (实际={2:.2f}), Y={3} (实际={4:.2f}), Z={5}", i, x,
                                         x / 100.f, y, y / 100.f, z));
              EngineLog::LogDebug(fmt::format(
                  "保存轨迹 {0}: 碰撞信息 - Circle1碰撞: {1}次, Circle2碰撞: {2}次, 总碰撞: {3}次, Bottom碰撞帧: {4}", i,
                  record.circle1Collisions.size(), record.circle2Collisions.size(), record.collisionFrames.size(),
                  record.bottomFrame));
            }
            // Numbering restarts at 0 in each score folder, and the time is read anew for each
            // file.
            std::string file = ChildPath(scoreFolder, FileName(static_cast<int>(i), Now()));
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << record.ToJson();
            // Buffered text may reach the disk only on closing, so a full disk can first show
            // here. The stream is therefore tested after close, not before.
            out.close();
            if (!out) throw std::runtime_error("cannot write " + file);
          }
          EngineLog::LogDebug(fmt::format("出球口 {0} 类型 {1} 得分 {2} 的轨迹数据已保存到: {3}，共 {4} 个球体", outlet, categoryName,
                                     score, scoreFolder, scored.size()));
        }
      }
    }

    std::vector<std::string> summary{"==== 轨迹数据保存基本情况总结 ====", "保存文件夹: " + folderName,
                                     fmt::format("总出球口组数: {0}", tree.items.size()),
                                     fmt::format("总轨迹数: {0}", recordedTrajectories.size())};
    for (auto& [outlet, byCategory] : tree.items) {
      std::vector<std::string> scoreNames, categoryNames;
      // Gathers each score once over all classes of the outlet, in the order met.
      std::vector<int32_t> seen;
      for (auto& [category, paths] : byCategory.items) {
        categoryNames.push_back(TrajectoryCategories::Name(category));
        for (const BallTrajectory* t : paths)
          if (std::find(seen.begin(), seen.end(), t->score) == seen.end()) seen.push_back(t->score);
      }
      for (int32_t s : seen) scoreNames.push_back(std::to_string(s));
      summary.push_back(fmt::format("出球口 {0}:", outlet));
      summary.push_back("  覆盖分数: " + Join(scoreNames, ", "));
      summary.push_back("  覆盖类型: " + Join(categoryNames, ", "));
      for (auto& [category, paths] : byCategory.items)
        summary.push_back(fmt::format("    类型 {0}: {1} 条轨迹", TrajectoryCategories::Name(category), paths.size()));
    }
    summary.push_back("================================");
    EngineLog::LogDebug(Join(summary, "\n"));
    EngineLog::LogDebug("所有轨迹数据已按本次记录文件夹/出球口/TrajectoryCategory.json方式保存完成，文件夹: " + folderName);
    return true;
  } catch (const std::exception& e) {
    // Folders and files written before the failure stay on disk.
    EngineLog::LogError(std::string("保存轨迹数据失败: ") + e.what());
    return false;
  }
}

// Chooses the save by the folder's modification time, not by the time in its name, so a folder
// touched later wins over one with a later name.
void BallGame::LoadLatestTrajectoryFile() {
  std::string base = TrajectoryBasePath();
  try {
    EngineLog::LogDebug("轨迹数据加载路径: " + base);
    if (!fs::is_directory(base)) {
      EngineLog::LogWarning("轨迹数据目录不存在: " + base);
      return;
    }
    std::vector<fs::directory_entry> saves;
    for (auto& e : Listing(base, true))
      if (Matches(e.path().filename().string(), "BallTrajectories_", "")) saves.push_back(e);
    EngineLog::LogDebug(fmt::format("找到 {0} 个轨迹文件夹", saves.size()));
    if (saves.empty()) {
      EngineLog::LogWarning("没有找到轨迹文件夹");
      return;
    }
    const fs::directory_entry* latest = &saves.front();
    // The strict comparison keeps the first folder in name order when two times are equal.
    for (auto& e : saves)
      if (e.last_write_time() > latest->last_write_time()) latest = &e;
    std::string name = latest->path().filename().string();
    EngineLog::LogDebug("加载最新轨迹文件夹: " + name);
    LoadTrajectoriesFromFolder(name);
  } catch (const std::exception& e) {
    EngineLog::LogError(std::string("加载最新轨迹文件夹失败: ") + e.what());
  }
}

// Walks the outlet, class and score levels that SaveTrajectoriesToJson writes. A folder name that
// does not parse is logged and its whole subtree skipped, while the rest still loads.
void BallGame::LoadTrajectoriesFromFolder(const std::string& folderName) {
  try {
    std::string folder = ChildPath(TrajectoryBasePath(), folderName);
    if (!fs::is_directory(folder)) {
      EngineLog::LogError("轨迹文件夹不存在: " + folder);
      return;
    }
    // Cleared only once the folder is known to exist, so a refused or missing name leaves the
    // paths already held in place.
    recordedTrajectories.clear();
    for (auto& outletDir : Listing(folder, true)) {
      std::string outletName = outletDir.path().filename().string();
      auto outlet = ParseDecimal(outletName);
      if (!outlet) {
        EngineLog::LogWarning("无法解析出球口文件夹名: " + outletName);
        continue;
      }
      for (auto& categoryDir : Listing(outletDir.path(), true)) {
        std::string categoryName = categoryDir.path().filename().string();
        auto category = TrajectoryCategories::Parse(categoryName);
        if (!category) {
          EngineLog::LogWarning("无法解析类型文件夹名: " + categoryName);
          continue;
        }
        for (auto& scoreDir : Listing(categoryDir.path(), true)) {
          std::string scoreName = scoreDir.path().filename().string();
          // The number serves as a filter and for the log; a path's score itself comes from its
          // file.
          auto score = ParseDecimal(scoreName);
          if (!score) {
            EngineLog::LogWarning("无法解析得分文件夹名: " + scoreName);
            continue;
          }
          int found = 0;
          for (auto& file : Listing(scoreDir.path(), false)) {
            if (!Matches(file.path().filename().string(), "trajectory_", ".json")) continue;
            ++found;
            LoadTrajectoriesFromJsonFile(file.path().string(), *outlet);
          }
          EngineLog::LogDebug(fmt::format("从出球口 {0} 类型 {1} 得分 {2} 加载了 {3} 条轨迹", *outlet,
                                     TrajectoryCategories::Name(*category), *score, found));
        }
      }
    }
    EngineLog::LogDebug(fmt::format("从文件夹 {0} 加载完成，共 {1} 条轨迹", folderName, recordedTrajectories.size()));
  } catch (const std::exception& e) {
    EngineLog::LogError(std::string("从文件夹加载轨迹数据失败: ") + e.what());
  }
}

// Appends one path and clears nothing; replacing the held paths is up to the caller. rootIndex
// becomes the path's outlet number.
void BallGame::LoadTrajectoriesFromJsonFile(const std::string& filePath, int32_t rootIndex) {
  std::error_code ec;
  if (!fs::is_regular_file(filePath, ec)) {
    EngineLog::LogError("文件不存在: " + filePath);
    return;
  }
  std::string error;
  auto record = CompressedTrajectory::ReadFile(filePath, error);
  if (!record) {
    // The file is skipped; paths loaded before it stay.
    EngineLog::LogError("加载轨迹数据失败: " + filePath + ": " + error);
    return;
  }
  BallTrajectory path = record->ToTrajectory(rootIndex);
  // ReadFile accepts only records whose three position arrays are equally long, so a non-empty px
  // means that py and pz can be dereferenced and indexed here too.
  if (!path.px.empty()) {
    auto [minX, maxX] = std::minmax_element(path.px.begin(), path.px.end());
    auto [minY, maxY] = std::minmax_element(path.py.begin(), path.py.end());
    auto [minZ, maxZ] = std::minmax_element(path.pz.begin(), path.pz.end());
    EngineLog::LogDebug(fmt::format(
        "轨迹数据: 位置数量={0}, 得分={1}, 积分区域帧={2}, 坐标范围: X({3:.2f}-{4:.2f}), Y({5:.2f}-{6:.2f}), Z({7:.2f}-{8:.2f})",
        path.px.size(), path.score, path.scoreAreaFrame, *minX, *maxX, *minY, *maxY, *minZ, *maxZ));
    // The template argument is spelled out because 10 is an int and size() is not; std::min needs
    // one type for both.
    for (size_t i = 0; i < std::min<size_t>(10, path.px.size()); ++i)
      EngineLog::LogDebug(fmt::format("轨迹坐标[{0}]: X={1:.2f}, Y={2:.2f}, Z={3:.2f}", i, path.px[i], path.py[i], path.pz[i]));
  }
  recordedTrajectories.push_back(std::move(path));
  EngineLog::LogDebug(fmt::format("成功加载轨迹数据，出球口: {0}，共 1 个球体", rootIndex));
}

// Adds a single file to the paths already held. No outlet folder is parsed on this route, so the
// path is given outlet 0.
void BallGame::LoadTrajectoriesFromJson(const std::string& fileName) {
  auto path = Halvorn::SafePath::Join(TrajectoryBasePath(), fileName);
  if (!path) {
    EngineLog::LogError("加载轨迹数据失败: \"" + fileName + "\" is not a file under " + TrajectoryBasePath());
    return;
  }
  LoadTrajectoriesFromJsonFile(*path, 0);
}
