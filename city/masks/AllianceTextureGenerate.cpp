/*
 * Turns a server answer into a border mask in stages: the two tables become text maps, forts are
 * sorted latest first, each fort claims free tiles, open sides become lines, and the lines of one
 * tile merge into a code painted as one texel. Each stage reads the containers filled by the one
 * before, so the order in GenerateAllianceLine must be kept. The Lua predicates are fetched on
 * first need and dropped at both ends of a run.
 */
#include "city/masks/AllianceTextureGenerate.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/KEngineExtensions.h"
#include "core/ValueText.h"
#include "luaenv/LuaModule.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Transform.h"

namespace Halvorn::City {

namespace {

// Sides carry the numbers AppendBorder gives them: 1 is x - 1, 2 is x + 1, 3 is y - 1 and 4 is y +
// 1.
struct SideSet {
  std::vector<int32_t> sides;
  int32_t code;
};

// Looked up in this order.
const SideSet kCodes[] = {
    {{1}, 9},        {{2}, 8},        {{3}, 10},       {{4}, 11},       {{1, 2}, 22},    {{3, 4}, 21},
    {{1, 4}, 6},     {{1, 3}, 7},     {{2, 3}, 12},    {{2, 4}, 5},     {{1, 2, 4}, 29}, {{2, 3, 4}, 30},
    {{1, 3, 4}, 31}, {{1, 2, 3}, 28},
};

Lua::Table SubTable(const Lua::Table& rsp, const char* name) {
  Lua::Value v = rsp.Get(name);
  if (v.IsNil()) throw std::runtime_error(std::string("GenerateAllianceLine: the answer has no \"") + name + "\"");
  return v.As<Lua::Table>();
}

// The name is pasted into the chunk text, so it must be a plain field name of the module.
Lua::Function Predicate(Lua::State& env, const char* name) {
  auto results =
      env.DoString(std::string("return require('Map/Utils/MapUtilChikd').") + name, "chunk");
  if (results.empty() || results[0].IsNil()) throw std::runtime_error(std::string("MapUtilChikd has no ") + name);
  return results[0].As<Lua::Function>();
}

void CallPredicate(const Lua::Function& fn, int64_t x, int64_t y, const char* name) {
  if (fn.Call<std::vector<Lua::Value>>(x, y).empty()) throw std::runtime_error(std::string(name) + " returned no value");
}

// A line for each side of the alliance's tiles whose neighbour owned(key) says is not its own.
template <class Owned>
void AppendBorder(std::vector<Line>& lines, const std::string& allianceId, const std::vector<int64_t>& tiles,
                  Owned owned) {
  constexpr int64_t kStride = AllianceTextureGenerate::kKeyStride;
  for (int64_t a : tiles) {
    // The array order fixes the side numbers. For tile (5, 7), key 50007, the neighbours are
    // 40007, 60007, 50006 and 50008 for sides 1 to 4.
    const int64_t neighbours[] = {a - kStride, a + kStride, a - 1, a + 1};
    for (int32_t dir = 1; dir <= 4; ++dir)
      if (!owned(neighbours[dir - 1])) lines.push_back({dir, a, allianceId});
  }
}

}  // namespace

// The test runs one way: {1} against {1, 3} is true and the reverse is false. An empty src passes,
// and duplicates make no difference.
bool AllianceTextureGenerate::CompareDirs(const std::vector<int32_t>& src, const std::vector<int32_t>& dst) {
  return std::all_of(src.begin(), src.end(), [&](int32_t d) { return std::find(dst.begin(), dst.end(), d) != dst.end(); });
}

int32_t AllianceTextureGenerate::SideCode(const std::vector<int32_t>& dirs) {
  // The same set both ways: a corner's {1, 3} must not stop at {1}.
  for (const SideSet& s : kCodes)
    if (CompareDirs(s.sides, dirs) && CompareDirs(dirs, s.sides)) return s.code;
  // An empty set and the full set of four sides have no entry, so both end here.
  return 0;
}

void AllianceTextureGenerate::MakeRspDataToDictionary(const Lua::Table& rsp) {
  // Both maps are emptied before the lookups, so an answer that lacks either table leaves them
  // empty instead of holding the last answer.
  createat_map.Clear();
  pos_map.Clear();
  Lua::Table createAt = SubTable(rsp, "CreateAt"), pos = SubTable(rsp, "Pos");
  for (const auto& [k, v] : createAt) createat_map[ValueText::Of(k)] = ValueText::Of(v);
  for (const auto& [k, v] : pos) pos_map[ValueText::Of(k)] = ValueText::Of(v);
}

void AllianceTextureGenerate::MakeFortList() {
  fort_list.clear();
  all_alliance.Clear();
  // keys[i] holds the parsed time and tile key of fort_list[i], so texts are parsed once per fort
  // and not in each comparison. A key that is not an integer throws here, before the sort.
  std::vector<std::pair<float, int64_t>> keys;
  for (const auto& [key, time] : createat_map) {
    fort_list.push_back({time, key});
    // A NaN from the server would compare false both ways and break the order: it counts as 0.
    const float t = KEngineExtensions::ToFloat(time);
    keys.emplace_back(std::isnan(t) ? 0.f : t, KEngineExtensions::ToInt64(key));
  }
  // Latest first; equal times by tile key, so the order is total and repeatable.
  std::vector<size_t> order(fort_list.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Times 30, 50, 50 with keys 10002, 30004, 10005 come out as 10005, 30004, 10002.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (keys[a].first != keys[b].first) return keys[a].first > keys[b].first;
    return keys[a].second < keys[b].second;
  });
  std::vector<Fort> sorted;
  sorted.reserve(order.size());
  for (size_t i : order) sorted.push_back(fort_list[i]);
  fort_list = std::move(sorted);
  // Used as an ordered set: the value is only a marker, and an alliance with several forts keeps
  // its first place.
  for (const auto& [key, alliance] : pos_map) all_alliance[alliance] = 1;
}

void AllianceTextureGenerate::MakePosnum_AllianceID() {
  posnum_allianceid_list.clear();
  // A fort without an owner in pos_map is left out and claims nothing; the others keep the
  // latest-first order.
  for (const Fort& f : fort_list)
    if (const std::string* alliance = pos_map.Find(f.fortressid)) posnum_allianceid_list.push_back({f.fortressid, *alliance});
}

void AllianceTextureGenerate::FetchPredicates() {
  // Called for each fort that gets this far, but it enters Lua only until both functions are held.
  // A run with no fort on the map needs no Lua environment.
  if (isInBlackZone_.IsNil() || isOutBorder_.IsNil()) {
    const auto& env = LuaModule::Instance()._luaEnv;
    if (!env || env->IsDisposed()) throw std::runtime_error("GenerateAllianceLine: no Lua environment");
    isInBlackZone_ = Predicate(*env, "IsInBlackZone");
    isOutBorder_ = Predicate(*env, "IsOutBorder");
  }
}

void AllianceTextureGenerate::BuildAllianceDomain(const std::string& fortKey, const std::string& allianceId) {
  const int64_t k = KEngineExtensions::ToInt64(fortKey);
  // A fort whose own tile already belongs to another alliance gets no block at all. If a newer
  // fort of another alliance stands at (100, 100), an older one at (105, 100) claims nothing,
  // while one at (106, 100) still gets the free part of its block.
  if (const std::string* owner = domain_cache.Find(k); owner && *owner != allianceId) return;
  const int64_t x = static_cast<int64_t>(static_cast<float>(k / kKeyStride)), y = k % kKeyStride;
  if (!OnMap(x, y)) return;
  FetchPredicates();
  // The block reaches 6 tiles down and 5 up on each axis: for x = 100 it covers 94 to 105, which
  // is 12 columns.
  for (int64_t tx = x - 6; tx <= x + 5; ++tx)
    for (int64_t ty = y - 6; ty <= y + 5; ++ty) {
      if (!OnMap(tx, ty)) continue;
      CallPredicate(isInBlackZone_, tx, ty, "IsInBlackZone");
      CallPredicate(isOutBorder_, tx, ty, "IsOutBorder");
      const int64_t tile = tx * kKeyStride + ty;
      // The first claim stands, so an overlap goes to the fort handled earlier, which is the later
      // built one.
      if (!domain_cache.Contains(tile)) domain_cache[tile] = allianceId;
    }
}

void AllianceTextureGenerate::MakeAllianceBorder(const std::string& allianceId) {
  // This appends without clearing line_cache, so calling it after MakeAllianceBorders would repeat
  // the alliance's lines.
  std::vector<int64_t> tiles;
  for (const auto& [a, owner] : domain_cache)
    if (owner == allianceId) tiles.push_back(a);
  AppendBorder(line_cache, allianceId, tiles, [&](int64_t n) {
    const std::string* other = domain_cache.Find(n);
    return other && *other == allianceId;
  });
}

void AllianceTextureGenerate::MakeAllianceBorders() {
  line_cache.clear();
  // One pass sorts the tiles by owner, in claim order, and numbers the owners into a grid of
  // the map, so an on-map neighbour is one array read; a scan per alliance would be quadratic.
  // A fort's block is claimed in a row, so the owner is looked up only when it changes.
  struct Owner {
    int32_t id = 0;  // from 1; 0 in the grid is no owner
    std::vector<int64_t> tiles;
  };
  std::unordered_map<std::string, Owner> owners;
  std::vector<int32_t> grid(static_cast<size_t>(kMapSize) * kMapSize, 0);
  // Packs a tile key into a row-major index: 50007 becomes 5 * 1200 + 7 = 6007. The tile must be
  // on the map, or the index can miss the grid or hit another tile's cell.
  const auto cell = [](int64_t tile) { return static_cast<size_t>(tile / kKeyStride * kMapSize + tile % kKeyStride); };
  const std::string* lastOwner = nullptr;
  Owner* current = nullptr;
  for (const auto& [tile, owner] : domain_cache) {
    if (!lastOwner || *lastOwner != owner) {
      auto [it, added] = owners.try_emplace(owner);
      // try_emplace has already grown the map, so the first owner gets 1 and 0 stays free for
      // unclaimed cells.
      if (added) it->second.id = static_cast<int32_t>(owners.size());
      current = &it->second;
      lastOwner = &owner;
    }
    current->tiles.push_back(tile);
    if (OnMap(tile / kKeyStride, tile % kKeyStride)) grid[cell(tile)] = current->id;
  }
  for (const auto& [alliance, one] : all_alliance) {
    const auto it = owners.find(alliance);
    // An alliance can have no tiles, for example when its forts are off the map or inside
    // another's territory.
    if (it == owners.end()) continue;
    const int32_t self = it->second.id;
    AppendBorder(line_cache, alliance, it->second.tiles, [&](int64_t n) {
      // Stepping over the map's edge gives an off-map key: 50000 - 1 is 49999, which splits into
      // (4, 9999). The run claims no such tile, so the lookup below fails and the edge gets a
      // border line.
      if (OnMap(n / kKeyStride, n % kKeyStride)) return grid[cell(n)] == self;
      const std::string* other = domain_cache.Find(n);
      return other && *other == alliance;
    });
  }
}

void AllianceTextureGenerate::AllianceTileRepeatV1() {
  Engine::Transform* child = transform()->Find(kPlaneName);
  if (!child) throw std::runtime_error("AllianceTextureGenerate: no \"UVPlane\" child");
  child->gameObject()->SetActive(true);
  auto* renderer = child->gameObject()->GetComponent<Engine::Renderer>();
  if (renderer) {
    renderer->SetSortingLayerName("MapTile");
    renderer->sortingOrder = 20;
  }
  // The texture is made once and kept, because drawn_ lists the texels to wipe in this same
  // texture.
  if (!tex2d) {
    tex2d = std::make_shared<Engine::Texture2D>(kMapSize, kMapSize);
    tex2d->name = "AllianceMask";
  }

  color_cache.Clear();
  for (const Line& l : line_cache) {
    // A tile has one owner, so its lines agree on AllianceId and only their sides add up.
    Color_Cache& c = color_cache[l.pos];
    c.AllianceId = l.AllianceId;
    c.dirs.push_back(l.dir);
  }
  pixel_cache.Clear();
  for (const auto& [key, c] : color_cache) pixel_cache[key] = {static_cast<float>(SideCode(c.dirs)) * 0.01f, 0};

  // The last answer's borders go before this one's are drawn.
  for (int64_t key : drawn_) tex2d->SetPixel32(static_cast<int>(key / kKeyStride), static_cast<int>(key % kKeyStride), 0);
  drawn_.clear();
  for (const auto& [key, p] : pixel_cache) {
    const int64_t x = key / kKeyStride, y = key % kKeyStride;
    if (!OnMap(x, y)) continue;
    // A tile with sides {1, 3} has code 7, stored as 0.07; 0.07 * 255 = 17.85 rounds to red 18.
    // Codes one apart differ by 2.55 before rounding, so they stay distinct.
    const uint32_t red = static_cast<uint32_t>(std::lround(std::clamp(p.uvoffset, 0.f, 1.f) * 255.f));
    const uint32_t green = static_cast<uint32_t>(std::clamp(p.alliance, 0, 255));
    tex2d->SetPixel32(static_cast<int>(x), static_cast<int>(y), red << 24 | green << 16);
    drawn_.push_back(key);
  }
  // Point filtering keeps a texel's code whole; blending two codes would produce a third value.
  tex2d->filterMode = Engine::FilterMode::Point;
  tex2d->Apply();
  if (renderer && renderer->material()) renderer->material()->SetTexture("_MaskTex", tex2d);
}

void AllianceTextureGenerate::GenerateAllianceLine(const Lua::Table& rsp) {
  // A run that threw leaves its predicates behind, so they are dropped here too and looked up
  // afresh.
  isInBlackZone_ = {};
  isOutBorder_ = {};
  MakeRspDataToDictionary(rsp);
  MakeFortList();
  MakePosnum_AllianceID();
  // Claims left from the last answer would win over the new forts, since BuildAllianceDomain keeps
  // an existing owner.
  domain_cache.Clear();
  for (const auto& p : posnum_allianceid_list) BuildAllianceDomain(p.posnum, p.AllianceId);
  MakeAllianceBorders();
  AllianceTileRepeatV1();
  isInBlackZone_ = {};
  isOutBorder_ = {};
}

}  // namespace Halvorn::City
