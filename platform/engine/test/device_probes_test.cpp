// Network interfaces, memory counters and collections of the engine stand-in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GC.h"
#include "platform/engine/NetworkInterface.h"
#include "platform/engine/Profiler.h"

using namespace Engine;

namespace {

// Checks the network interface list, the heap counters and the count of collections. The network
// tests share static provider hooks: with a null provider the list comes from the system, so one
// test clears the hook before reading and the other clears both when done. The memory tests
// compare readings around a change instead of fixed sizes, since the heap also holds whatever else
// the process uses.
TEST(NetworkInterfaceTest, SystemListHasTheLoopbackAddress) {
  NetworkInterface::Provider = nullptr;
  const auto all = NetworkInterface::GetAllNetworkInterfaces();
  bool loopback = false;
  for (const auto& nic : all)
    for (const auto& a : nic.unicastAddresses)
      loopback = loopback || (a.family == AddressFamily::InterNetwork && a.text == "127.0.0.1");
  EXPECT_TRUE(loopback);
  std::vector<std::string> names;
  for (const auto& nic : all) names.push_back(nic.name);
  // Looks at each pair once. An interface with several addresses has to appear as one entry that
  // holds them all.
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i], names[j]) << "one entry per interface";
}

TEST(NetworkInterfaceTest, ProvidersStandInForTheSystem) {
  NetworkInterface::Provider = [] {
    return std::vector<NetworkInterface>{{"wlan0", {{AddressFamily::InterNetwork, "10.0.0.2"}}}};
  };
  NetworkInterface::IPv6Provider = [] { return false; };
  ASSERT_EQ(NetworkInterface::GetAllNetworkInterfaces().size(), 1u);
  EXPECT_EQ(NetworkInterface::GetAllNetworkInterfaces()[0].unicastAddresses[0].text, "10.0.0.2");
  EXPECT_FALSE(NetworkInterface::OSSupportsIPv6());
  NetworkInterface::Provider = nullptr;
  NetworkInterface::IPv6Provider = nullptr;
}

TEST(MemoryCountersTest, CountersFollowTheHeap) {
  const int64_t before = Profiler::GetMonoUsedSizeLong();
  // 8 << 20 is 8 MiB, large enough to stand out from the small allocations around it.
  auto block = std::make_unique<char[]>(8 << 20);
  block[0] = 1;
  const int64_t during = Profiler::GetMonoUsedSizeLong();
  EXPECT_GE(during - before, 8 << 20) << "a large allocation shows in the used heap";
  EXPECT_LE(Profiler::GetMonoUsedSizeLong(), Profiler::GetMonoHeapSizeLong());
  EXPECT_EQ(Profiler::usedHeapSizeLong(), Profiler::GetMonoUsedSizeLong());
  EXPECT_GT(Profiler::GetTotalAllocatedMemoryLong(), 0);
  EXPECT_GE(Profiler::GetTotalReservedMemoryLong(), Profiler::GetTotalAllocatedMemoryLong());
  EXPECT_EQ(Profiler::GetAllocatedMemoryForGraphicsDriver(), 0);
  block.reset();
  // Asks for a drop only, not for a return to the first reading, as other allocations may have
  // come in between.
  EXPECT_LT(Profiler::GetMonoUsedSizeLong(), during);
}

TEST(MemoryCountersTest, CollectionsAreCounted) {
  const int before = GC::CollectionCount();
  GC::GetTotalMemory(false);
  EXPECT_EQ(GC::CollectionCount(), before);
  EXPECT_GT(GC::GetTotalMemory(true), 0);
  GC::Collect();
  // The two are GetTotalMemory(true), which collects before it measures, and Collect() itself.
  EXPECT_EQ(GC::CollectionCount(), before + 2);
}

}  // namespace
