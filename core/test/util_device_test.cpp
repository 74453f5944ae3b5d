// Util's device, language and network facts, memory counters, collections and the leak report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/test/AppFixture.h"
#include "core/LuaLeakChecker.h"
#include "core/Util.h"
#include "luaenv/LuaModule.h"
#include "platform/engine/Application.h"
#include "platform/engine/NetworkInterface.h"
#include "platform/engine/Resources.h"

namespace Halvorn::AppTest {
namespace {

namespace fs = std::filesystem;
using Engine::AddressFamily;
using Engine::NetworkInterface;

// Facts are set on the simulated engine or supplied by hooks, and the tests then check what Util
// returns, logs or writes to disk. The network providers, platform, log clock and leak snapshots
// are static state that outlives a test, so TearDown puts them back before the base fixture
// finishes. The leak test depends on call order: start snapshot, table growth, current snapshot,
// then the comparison that writes the report.
class UtilDeviceTest : public AppFixture {
 protected:
  void TearDown() override {
    NetworkInterface::Provider = nullptr;
    NetworkInterface::IPv6Provider = nullptr;
    Engine::Application::platform = Engine::RuntimePlatform::Android;
    Log::SetClock(nullptr);
    Util::lastData.reset();
    Util::CurrentData.reset();
    AppFixture::TearDown();
  }
};

TEST_F(UtilDeviceTest, DeviceFactsComeFromTheEngine) {
  Engine::SystemInfo::deviceModel = "Pixel 9";
  Engine::SystemInfo::systemMemorySize = 7823;
  Engine::Application::systemLanguage = "ChineseSimplified";
  EXPECT_EQ(Util::GetDevice(), "Pixel 9");
  // The memory size comes back as text, while the processor count and frequency are compared as
  // the engine's own values.
  EXPECT_EQ(Util::GetDeviceMemory(), "7823");
  EXPECT_EQ(Util::GetDeviceId(), Engine::SystemInfo::deviceUniqueIdentifier);
  EXPECT_EQ(Util::GetUdid(), Util::GetDeviceId());
  EXPECT_EQ(Util::GetProcessorCount(), Engine::SystemInfo::processorCount);
  EXPECT_EQ(Util::GetSystemInfoProcessorFrequency(), Engine::SystemInfo::processorFrequency);
  EXPECT_EQ(Util::GetGraphicsDeviceName(), Engine::SystemInfo::graphicsDeviceName);
  EXPECT_EQ(Util::GetLocalLanguage(), "ChineseSimplified");
  EXPECT_EQ(Util::GetCountry(), "IV");
  // The iPhone player reports the short name "IOS"; the other three rows use the name of the enum
  // value.
  const std::pair<Engine::RuntimePlatform, const char*> os[] = {
      {Engine::RuntimePlatform::Android, "Android"},
      {Engine::RuntimePlatform::IPhonePlayer, "IOS"},
      {Engine::RuntimePlatform::WindowsEditor, "WindowsEditor"},
      {Engine::RuntimePlatform::LinuxPlayer, "LinuxPlayer"}};
  for (const auto& [platform, name] : os) {
    Engine::Application::platform = platform;
    EXPECT_EQ(Util::GetDeviceOS(), name);
  }
}

TEST_F(UtilDeviceTest, LocalIpIsTheLastAddressOfTheFamily) {
  NetworkInterface::Provider = [] {
    return std::vector<NetworkInterface>{
        {"lo", {{AddressFamily::InterNetwork, "127.0.0.1"}, {AddressFamily::InterNetworkV6, "::1"}}},
        {"wlan0", {{AddressFamily::InterNetworkV6, "fe80::2%3"}, {AddressFamily::InterNetwork, "192.168.1.20"}}},
        {"rmnet0", {{AddressFamily::InterNetwork, "10.12.0.7"}}}};
  };
  NetworkInterface::IPv6Provider = [] { return true; };
  EXPECT_EQ(Util::GetLocalIP(0), "10.12.0.7");
  EXPECT_EQ(Util::GetLocalIP(1), "fe80::2%3");
  EXPECT_EQ(Util::GetLocalIP(2), "") << "no such family";
  NetworkInterface::IPv6Provider = [] { return false; };
  // No IPv6 support gives nullopt, which callers can tell apart from the empty text that means no
  // address was found.
  EXPECT_EQ(Util::GetLocalIP(1), std::nullopt);
  NetworkInterface::Provider = [] { return std::vector<NetworkInterface>{}; };
  EXPECT_EQ(Util::GetLocalIP(0), "");
}

TEST_F(UtilDeviceTest, CountersAndCollections) {
  EXPECT_GT(Util::GetMonoHeapSize(), 0.0);
  EXPECT_LE(Util::GetMonoUsedSize(), Util::GetMonoHeapSize());
  EXPECT_GE(Util::GetTotalReservedMemory(), Util::GetTotalAllocatedMemory());
  EXPECT_GT(Util::GetCSTotalMemory(), 0.0);
  EXPECT_GT(Util::GetUsedHeapMemory(), 0.0);
  EXPECT_EQ(Util::GetAllocatedMemoryForGraphicsDriver(), 0.0);
  // The counter is read before both calls, so the exact +1 below also shows that MonoGc itself
  // requests no unload.
  const int unloads = Engine::Resources::UnloadRequestCount();
  Util::MonoGc();
  Util::ResourcesUnloadUnusedAssets();
  EXPECT_EQ(Engine::Resources::UnloadRequestCount(), unloads + 1);
  const auto entries = log.Entries();
  ASSERT_GE(entries.size(), 2u);
  // The two calls log in call order, so the collection is second to last. The measured time
  // varies, which is why only the text around it is compared.
  EXPECT_TRUE(entries[entries.size() - 2].message.starts_with("MonoGc! use "));
  EXPECT_TRUE(entries[entries.size() - 2].message.ends_with(" ms"));
  EXPECT_TRUE(entries.back().message.starts_with("ResourcesUnloadUnusedAssets! use "));
}

TEST_F(UtilDeviceTest, LeakCheckSnapshotsAndReport) {
  // A fixed clock makes the log line and the file name predictable. The log pads the time to
  // 09:05:07, while the report name uses the bare numbers 9, 5 and 7.
  Log::SetClock([] { return LocalTime{2026, 3, 4, 9, 5, 7, 0}; });
  auto& env = *LuaModule::Instance()._luaEnv;
  // The table must exist before the first snapshot to have a starting size; it is recorded with 0
  // entries, and the report can then say 0 -> 10.
  env.DoString("leaky = {}");
  Util::GetStartMemoryLeakCheck();
  ASSERT_TRUE(Util::lastData);
  EXPECT_TRUE(log.Contains("lastData.Memroy = "));
  EXPECT_TRUE(log.Contains("lastData.PotentialLeakCount = 0"));
  env.DoString("for i = 1, 10 do leaky[i] = { i } end");
  Util::GetCurrentMemoryLeakCheck();
  ASSERT_TRUE(Util::CurrentData);
  // Ten entries were added, but the count is of grown tables, so it is 1.
  EXPECT_EQ(Util::CurrentData->PotentialLeakCount, 1);
  EXPECT_TRUE(log.Contains("CurrentData.PotentialLeakCount = 1"));
  // Dropping the snapshot messages lets the comparison's own output be counted as exactly three
  // entries.
  log.Clear();
  Util::GetConpareMemoryLeakCheck();
  const std::string path = DataDir() + "/logs/泄漏报告_9时5分7秒.txt";
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].message, "03/04/2026 09:05:07");
  EXPECT_EQ(entries[1].message, "Start save:" + path);
  EXPECT_EQ(entries[2].message, "End save:" + path);
  // Binary mode keeps the bytes as stored, which the line break and byte-order mark checks rely
  // on.
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("Potential leaks: 1\n_G.leaky: 0 -> 10 (+10)\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with(")\n\n")) << "the report and one line break";
  EXPECT_NE(static_cast<unsigned char>(text[0]), 0xEF) << "no byte-order mark";
}

TEST_F(UtilDeviceTest, LeakReportToAnUnwritableFolderFailsAfterItsLogLines) {
  const std::string blocker = DataDir() + "/not-a-folder";
  std::ofstream(blocker) << "x";
  const std::string saved = Engine::Application::persistentDataPath;
  // With a regular file as the data path, the logs folder cannot be created below it. This fails
  // for root too, where a permission change would not.
  Engine::Application::persistentDataPath = blocker;
  EXPECT_THROW(Util::GetConpareMemoryLeakCheck(), fs::filesystem_error);
  // This fixture's TearDown does not restore the path, so it is done here. EXPECT_THROW lets the
  // test continue even when it fails, so this line is reached.
  Engine::Application::persistentDataPath = saved;
  // The start line is logged before the folder is needed, and the end line only after a successful
  // save.
  EXPECT_TRUE(log.Contains("Start save:" + blocker + "/logs/"));
  EXPECT_FALSE(log.Contains("End save:"));
  fs::remove(blocker);
}

}  // namespace
}  // namespace Halvorn::AppTest
