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

Lua::Function Predicate(Lua::State& env, const char* name) {
  auto results =
      env.DoString(std::string("return require('Map/Utils/MapUtilChikd').") + name, "chunk");
  if (results.empty() || results[0].IsNil()) throw std::runtime_error(std::string("MapUtilChikd has no ") + name);
  return results[0].As<Lua::Function>();
}

void CallPredicate(const Lua::Function& fn, int64_t x, int64_t y, const char* name) {
  if (fn.Call<std::vector<Lua::Value>>(x, y).empty()) throw std::runtime_error(std::string(name) + " returned no value");
}

}  // namespace

bool AllianceTextureGenerate::CompareDirs(const std::vector<int32_t>& src, const std::vector<int32_t>& dst) {
  return std::all_of(src.begin(), src.end(), [&](int32_t d) { return std::find(dst.begin(), dst.end(), d) != dst.end(); });
}

int32_t AllianceTextureGenerate::SideCode(const std::vector<int32_t>& dirs) {
  // The same set both ways: a corner's {1, 3} must not stop at {1}.
  for (const SideSet& s : kCodes)
    if (CompareDirs(s.sides, dirs) && CompareDirs(dirs, s.sides)) return s.code;
  return 0;
}

void AllianceTextureGenerate::MakeRspDataToDictionary(const Lua::Table& rsp) {
  createat_map.Clear();
  pos_map.Clear();
  Lua::Table createAt = SubTable(rsp, "CreateAt"), pos = SubTable(rsp, "Pos");
  for (const auto& [k, v] : createAt) createat_map[ValueText::Of(k)] = ValueText::Of(v);
  for (const auto& [k, v] : pos) pos_map[ValueText::Of(k)] = ValueText::Of(v);
}

void AllianceTextureGenerate::MakeFortList() {
  fort_list.clear();
  all_alliance.Clear();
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
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (keys[a].first != keys[b].first) return keys[a].first > keys[b].first;
    return keys[a].second < keys[b].second;
  });
  std::vector<Fort> sorted;
  sorted.reserve(order.size());
  for (size_t i : order) sorted.push_back(fort_list[i]);
  fort_list = std::move(sorted);
  for (const auto& [key, alliance] : pos_map) all_alliance[alliance] = 1;
}

void AllianceTextureGenerate::MakePosnum_AllianceID() {
  posnum_allianceid_list.clear();
  for (const Fort& f : fort_list)
    if (const std::string* alliance = pos_map.Find(f.fortressid)) posnum_allianceid_list.push_back({f.fortressid, *alliance});
}

void AllianceTextureGenerate::FetchPredicates() {
  if (isInBlackZone_.IsNil() || isOutBorder_.IsNil()) {
    const auto& env = LuaModule::Instance()._luaEnv;
    if (!env || env->IsDisposed()) throw std::runtime_error("GenerateAllianceLine: no Lua environment");
    isInBlackZone_ = Predicate(*env, "IsInBlackZone");
    isOutBorder_ = Predicate(*env, "IsOutBorder");
  }
}

void AllianceTextureGenerate::BuildAllianceDomain(const std::string& fortKey, const std::string& allianceId) {
  const int64_t k = KEngineExtensions::ToInt64(fortKey);
  if (const std::string* owner = domain_cache.Find(k); owner && *owner != allianceId) return;
  const int64_t x = static_cast<int64_t>(static_cast<float>(k / kKeyStride)), y = k % kKeyStride;
  if (!OnMap(x, y)) return;
  FetchPredicates();
  for (int64_t tx = x - 6; tx <= x + 5; ++tx)
    for (int64_t ty = y - 6; ty <= y + 5; ++ty) {
      if (!OnMap(tx, ty)) continue;
      CallPredicate(isInBlackZone_, tx, ty, "IsInBlackZone");
      CallPredicate(isOutBorder_, tx, ty, "IsOutBorder");
      const int64_t tile = tx * kKeyStride + ty;
      if (!domain_cache.Contains(tile)) domain_cache[tile] = allianceId;
    }
}

void AllianceTextureGenerate::MakeAllianceBorder(const std::string& allianceId) {
  std::vector<int64_t> tiles;
  for (const auto& [a, owner] : domain_cache)
    if (owner == allianceId) tiles.push_back(a);
  MakeAllianceBorder(allianceId, tiles);
}

void AllianceTextureGenerate::MakeAllianceBorder(const std::string& allianceId, const std::vector<int64_t>& tiles) {
  // With the owner grid filled (MakeAllianceBorders), an on-map neighbour is one array read.
  const bool grid = !ownerGrid_.empty();
  const auto self = grid ? ownerIds_.find(allianceId) : ownerIds_.end();
  for (int64_t a : tiles) {
    const int64_t neighbours[] = {a - kKeyStride, a + kKeyStride, a - 1, a + 1};
    for (int32_t dir = 1; dir <= 4; ++dir) {
      const int64_t n = neighbours[dir - 1];
      bool same;
      if (grid && self != ownerIds_.end() && OnMap(n / kKeyStride, n % kKeyStride)) {
        same = ownerGrid_[static_cast<size_t>(n / kKeyStride * kMapSize + n % kKeyStride)] == self->second;
      } else {
        const std::string* other = domain_cache.Find(n);
        same = other && *other == allianceId;
      }
      if (!same) line_cache.push_back({dir, a, allianceId});
    }
  }
}

void AllianceTextureGenerate::MakeAllianceBorders() {
  line_cache.clear();
  // One pass sorts the tiles by owner, in claim order, and fills the owner grid; a scan per
  // alliance would be quadratic. A fort's block is claimed in a row, so the owner's list is
  // looked up only when it changes.
  std::unordered_map<std::string, std::vector<int64_t>> tilesOf;
  ownerIds_.clear();
  ownerGrid_.assign(static_cast<size_t>(kMapSize) * kMapSize, 0);
  const std::string* lastOwner = nullptr;
  std::vector<int64_t>* tiles = nullptr;
  int32_t id = 0;
  for (const auto& [tile, owner] : domain_cache) {
    if (!lastOwner || *lastOwner != owner) {
      tiles = &tilesOf[owner];
      lastOwner = &owner;
      id = ownerIds_.try_emplace(owner, static_cast<int32_t>(ownerIds_.size()) + 1).first->second;
    }
    tiles->push_back(tile);
    if (OnMap(tile / kKeyStride, tile % kKeyStride))
      ownerGrid_[static_cast<size_t>(tile / kKeyStride * kMapSize + tile % kKeyStride)] = id;
  }
  for (const auto& [alliance, one] : all_alliance)
    if (auto it = tilesOf.find(alliance); it != tilesOf.end()) MakeAllianceBorder(alliance, it->second);
  ownerGrid_.clear();
  ownerIds_.clear();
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
  if (!tex2d) {
    tex2d = std::make_shared<Engine::Texture2D>(kMapSize, kMapSize);
    tex2d->name = "AllianceMask";
  }

  color_cache.Clear();
  for (const Line& l : line_cache) {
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
    const uint32_t red = static_cast<uint32_t>(std::lround(std::clamp(p.uvoffset, 0.f, 1.f) * 255.f));
    const uint32_t green = static_cast<uint32_t>(std::clamp(p.alliance, 0, 255));
    tex2d->SetPixel32(static_cast<int>(x), static_cast<int>(y), red << 24 | green << 16);
    drawn_.push_back(key);
  }
  tex2d->filterMode = Engine::FilterMode::Point;
  tex2d->Apply();
  if (renderer && renderer->material()) renderer->material()->SetTexture("_MaskTex", tex2d);
}

void AllianceTextureGenerate::GenerateAllianceLine(const Lua::Table& rsp) {
  isInBlackZone_ = {};
  isOutBorder_ = {};
  MakeRspDataToDictionary(rsp);
  MakeFortList();
  MakePosnum_AllianceID();
  domain_cache.Clear();
  for (const auto& p : posnum_allianceid_list) BuildAllianceDomain(p.posnum, p.AllianceId);
  MakeAllianceBorders();
  AllianceTileRepeatV1();
  isInBlackZone_ = {};
  isOutBorder_ = {};
}

}  // namespace Halvorn::City
