// Lua surface of the path finder. A grid delegate is a CityDataManager or a Lua table with the
// methods IsHinder(x, y), GetMinXY(), GetMaxXY() and GetCornerRate().
#include "city/grid/GridLua.h"

#include <memory>
#include <optional>
#include <vector>

#include "city/grid/AStar.h"
#include "city/grid/CityDataManager.h"
#include "platform/lua/Class.h"

namespace Halvorn {

namespace {

// Adapts a Lua table to the delegate interface, so each query the path search makes turns into a
// method call on that table. It holds no cached answers: changes Lua makes to the table show up at
// the next call.
class LuaGridDelegate : public AStar::IGridDelegate {
 public:
  explicit LuaGridDelegate(Lua::Table table) : table(std::move(table)) {}
  bool IsHinder(int32_t x, int32_t y) override { return table.CallMethod<bool>("IsHinder", x, y); }
  Engine::Vector2 GetMinXY() override { return table.CallMethod<Engine::Vector2>("GetMinXY"); }
  Engine::Vector2 GetMaxXY() override { return table.CallMethod<Engine::Vector2>("GetMaxXY"); }
  float GetCornerRate() override { return table.CallMethod<float>("GetCornerRate"); }

  Lua::Table table;
};

// Nil gives a null delegate and a CityDataManager is shared as it is. A table gets a new adapter
// on each call, so passing the same table twice gives two delegates over one table. Only the kind
// of value is checked here; a missing method shows up when the search first calls it.
std::shared_ptr<AStar::IGridDelegate> DelegateFrom(const Lua::Value& v) {
  if (v.IsNil()) return nullptr;
  if (v.Is<std::shared_ptr<CityDataManager>>()) return v.As<std::shared_ptr<CityDataManager>>();
  if (v.GetType() == Lua::Value::Type::Table) return std::make_shared<LuaGridDelegate>(v.As<Lua::Table>());
  throw std::invalid_argument(std::string("grid delegate expected (a CityDataManager or a table), got ") +
                              v.TypeName());
}

// Reverses DelegateFrom: Lua gets back the table it supplied, not the adapter around it. Each
// branch pushes exactly one value, nil for a null or unknown delegate, which the getter's
// Pushed{1} relies on.
void PushDelegate(lua_State* L, const std::shared_ptr<AStar::IGridDelegate>& d) {
  if (auto* lua = dynamic_cast<LuaGridDelegate*>(d.get())) {
    lua->table.Push(L);
  } else if (auto city = std::dynamic_pointer_cast<CityDataManager>(d)) {
    Lua::Stack<std::shared_ptr<CityDataManager>>::Push(L, city);
  } else {
    lua_pushnil(L);
  }
}

}  // namespace

// CornerRate is given a getter alone, so Lua can read it here but not set it.
void RegisterAStarLua() {
  Lua::Class<AStar>("Halvorn.AStar")
      .StaticMethod("New", [](const Lua::Value& d, float ghRate) { return std::make_shared<AStar>(DelegateFrom(d), ghRate); })
      .StaticMethod("GetRoute",
                    [](int32_t sx, int32_t sy, int32_t ex, int32_t ey, const Lua::Value& d, float ghRate) {
                      return AStar::GetRoute(sx, sy, ex, ey, DelegateFrom(d), ghRate);
                    })
      .StaticProperty("GridLen", [] { return AStar::GridLen; })
      .StaticProperty("MaxTraverseCount", [] { return AStar::MaxTraverseCount; })
      .Method("Start", &AStar::Start)
      .Method("Reset", &AStar::Reset)
      .Property(
          "GridDelegate",
          [](const AStar& a, lua_State* L) {
            PushDelegate(L, a.GridDelegate());
            return Lua::Pushed{1};
          },
          [](AStar& a, const Lua::Value& d) { a.SetGridDelegate(DelegateFrom(d)); })
      .Property("GhRate", &AStar::GhRate, &AStar::SetGhRate)
      .Property("CornerRate", &AStar::CornerRate);
}

}  // namespace Halvorn
