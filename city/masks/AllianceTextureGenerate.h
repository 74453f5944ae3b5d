#pragma once
// Alliance territory on the world map: from a server answer (fort creation times and owners) it
// claims a 12 x 12 block of tiles around each fort, latest fort first, finds each territory's
// border sides and writes a side code per border tile into a 1200 x 1200 mask texture, which the
// child "UVPlane" draws as _MaskTex. One texel is one tile; tile key = x * 10000 + y. Tiles and
// forts off the map are left out, since their keys come from the server. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Texture2D.h"
#include "platform/lua/Function.h"
#include "platform/lua/Table.h"

namespace Halvorn::City {

// A dictionary that iterates in insertion order.
template <class K, class V>
class OrderedMap {
 public:
  bool Contains(const K& k) const { return index_.count(k) > 0; }
  const V* Find(const K& k) const {
    auto it = index_.find(k);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  V& operator[](const K& k) {
    auto [it, added] = index_.try_emplace(k, items_.size());
    if (added) items_.emplace_back(k, V{});
    return items_[it->second].second;
  }
  void Clear() {
    items_.clear();
    index_.clear();
  }
  int Count() const { return static_cast<int>(items_.size()); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::pair<K, V>> items_;
  std::unordered_map<K, size_t> index_;
};

struct Fort {
  std::string ctime;
  std::string fortressid;
};
struct Posnum_AllianceID {
  std::string posnum;
  std::string AllianceId;
};
struct Line {
  int32_t dir = 0;
  int64_t pos = 0;
  std::string AllianceId;
};
struct Color_Cache {
  std::vector<int32_t> dirs;
  std::string AllianceId;
};
struct Pixel_Cache {
  float uvoffset = 0.f;
  int32_t alliance = 0;
};

class AllianceTextureGenerate : public Engine::Component {
 public:
  static constexpr int kMapSize = 1200;
  static constexpr int64_t kKeyStride = 10000;
  static constexpr const char* kPlaneName = "UVPlane";

  OrderedMap<std::string, std::string> createat_map;
  OrderedMap<std::string, std::string> pos_map;
  std::vector<Fort> fort_list;
  OrderedMap<std::string, int32_t> all_alliance;
  std::vector<Posnum_AllianceID> posnum_allianceid_list;
  OrderedMap<int64_t, std::string> domain_cache;
  std::vector<Line> line_cache;
  std::shared_ptr<Engine::Texture2D> tex2d;
  OrderedMap<int64_t, Color_Cache> color_cache;
  OrderedMap<int64_t, Pixel_Cache> pixel_cache;
  Engine::Ref<Engine::GameObject> obj;

  // Throws (Lua::Error, std::runtime_error or the text conversion's error) for a missing
  // "CreateAt" or "Pos", a key that is not an integer text, a missing "UVPlane" child or a
  // predicate that returns nothing; the tables stay as far as they were built.
  void GenerateAllianceLine(const Lua::Table& rsp);
  // Every element of src occurs in dst.
  static bool CompareDirs(const std::vector<int32_t>& src, const std::vector<int32_t>& dst);
  // The code of a tile's border sides: the table entry with exactly these sides, else 0.
  static int32_t SideCode(const std::vector<int32_t>& dirs);
  static bool OnMap(int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < kMapSize && y < kMapSize; }

  void MakeRspDataToDictionary(const Lua::Table& rsp);
  void MakeFortList();
  void MakePosnum_AllianceID();
  void BuildAllianceDomain(const std::string& fortKey, const std::string& allianceId);
  // The border lines of one alliance's tiles, in domain_cache order.
  void MakeAllianceBorder(const std::string& allianceId);
  // line_cache from empty: every alliance's border lines, alliances in all_alliance order.
  void MakeAllianceBorders();
  void AllianceTileRepeatV1();

 private:
  void FetchPredicates();
  Lua::Function isInBlackZone_, isOutBorder_;
  std::vector<int64_t> drawn_;  // the border texels of the last drawing
};

}  // namespace Halvorn::City
