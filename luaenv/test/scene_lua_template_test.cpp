// A scene-configured Lua component from source to table through the packer: the template says
// its field values readably, the packer writes them as blobs with the runtime's encoder, and the
// instantiated component's table holds them before the module's set-up runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/test/AppFixture.h"
#include "core/Util.h"
#include "luaenv/LuaBehaviour.h"
#include "luaenv/LuaModule.h"
#include "luaenv/SceneLuaBehaviour.h"
#include "platform/engine/AssetBundle.h"
#include "platform/engine/GameObjectTemplate.h"
#include "platform/lua/EngineLua.h"
#include "tools/halvorn-pack/Packer.h"

namespace Halvorn::AppTest {
namespace {

namespace fs = std::filesystem;

class SceneLuaTemplateTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    Lua::RegisterEngineLua();
    RegisterLuaComponentTypes();
    ::LuaBehaviour::RegisterSceneLuaBehaviourLua();
    ::LuaBehaviour::SerializeObjectList::ClearFileds();
    // The project lies beside the data folder, and anything an earlier run left there is removed
    // so that old prefabs are not packed again.
    project_ = fs::path(DataDir()).parent_path() / "scene-lua-project";
    fs::remove_all(project_);
    // This list names the folder in which the tests place their prefabs; a prefab put elsewhere
    // would not be covered by it.
    Put("Assets/BundleResources/confs/bundle.txt", R"([{"Dir": "Assets/BundleResources/prefabs", "Strategy": 2}])");
  }
  void TearDown() override {
    // Loaded bundles are held in static engine state, so they are released before the base fixture
    // takes down the rest.
    Engine::AssetBundle::UnloadAllAssetBundles(true);
    AppFixture::TearDown();
  }
  void Put(const std::string& rel, const std::string& text) {
    fs::create_directories((project_ / rel).parent_path());
    // Binary mode keeps line ends as given. The temporary stream is closed at the end of the
    // statement, so the whole text is on disk before the packer reads it.
    std::ofstream(project_ / rel, std::ios::binary) << text;
  }
  // Packs the project into the test's packaged folder; the errors, or none.
  std::vector<std::string> Pack(std::string* bundleName = nullptr) {
    // In front of :: only namespaces and types are considered, so this Pack is the namespace and
    // not the method being defined.
    Pack::Packer packer({project_.string(), PackagedDir(), "Android"});
    packer.Run();
    // Bundles and errors are read after Run. If no bundle name contains the folder name, the
    // caller's string stays as it was, so the caller has to check it.
    for (const auto& [name, b] : packer.Bundles())
      if (bundleName && name.find("prefabs") != std::string::npos) *bundleName = name;
    return packer.Errors();
  }
  fs::path project_;
};

TEST_F(SceneLuaTemplateTest, ReadableValuesBecomeBlobsThatReachTheTable) {
  // The set-up reads the fields at once. If they were filled afterwards, table.concat would raise
  // on a nil hinges and SEEN would never be assigned.
  WriteLua("game/gate.lua",
           "--[===[\n  int strength = 1\n  string motto\n  float[] hinges\n]===]\n"
           "return function(self)\n"
           "  SEEN = { strength = self.strength, motto = self.motto, hinges = table.concat(self.hinges, ',') }\n"
           "end\n");
  // Here the values stand in readable form with their types beside them, under values; turning
  // them into the blobs the component reads is the packer's work.
  Put("Assets/BundleResources/prefabs/gate.prefab", R"({
    "name": "Gate",
    "components": [{"type": "LuaBehaviour.LuaBehaviour", "fields": {
      "behaviourName": "Game/Gate",
      "values": {"strength": {"type": "int", "value": 7},
                 "motto": {"type": "string", "value": "Hold"},
                 "hinges": {"type": "float[]", "value": [0.5, 2]}}}}]})");
  std::string bundleName;
  // Comparing the whole list makes a failing run print the packer's messages.
  ASSERT_EQ(Pack(&bundleName), std::vector<std::string>{});
  ASSERT_FALSE(bundleName.empty());

  // The offset is worked out from the bundle's name, so it has to be the very name the packer gave
  // to the file.
  auto bundle = Engine::AssetBundle::LoadFromFile(PackagedDir() + "/Bundles/Android/" + bundleName,
                                                  Util::Offset(bundleName));
  ASSERT_TRUE(bundle);
  auto gate = bundle->LoadAsset<Engine::GameObjectTemplate>("gate");
  ASSERT_TRUE(gate);
  // No frame is needed before reading SEEN, because the module's set-up runs during instantiation.
  auto go = gate->Instantiate();
  ASSERT_TRUE(go);
  ASSERT_TRUE(go->GetComponent<::LuaBehaviour::LuaBehaviour>());
  auto& env = *LuaModule::Instance()._luaEnv;
  // The template's 7 wins over the 1 in the module's declaration.
  EXPECT_EQ(env.Global<int>("SEEN.strength"), 7);
  EXPECT_EQ(env.Global<std::string>("SEEN.motto"), "Hold");
  // The template writes 2, but a float[] element reaches Lua as a float, which table.concat prints
  // as 2.0.
  EXPECT_EQ(env.Global<std::string>("SEEN.hinges"), "0.5,2.0");
}

TEST_F(SceneLuaTemplateTest, AValueThatDoesNotFitItsTypeFailsThePack) {
  Put("Assets/BundleResources/prefabs/bad.prefab", R"({
    "name": "Bad",
    "components": [{"type": "LuaBehaviour.LuaBehaviour", "fields": {
      "behaviourName": "Game/Bad", "values": {"n": {"type": "int", "value": "seven"}}}}]})");
  auto errors = Pack();
  ASSERT_FALSE(errors.empty());
  // The value is checked against its type during packing, and the message names the field, so the
  // mistake shows up before any object is instantiated.
  EXPECT_NE(errors.front().find("Lua field n"), std::string::npos) << errors.front();
}

}  // namespace
}  // namespace Halvorn::AppTest
