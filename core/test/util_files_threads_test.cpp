// Writers and hashes used from several threads at once, as the download layer does.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "core/Util.h"
#include "core/test/util_test_dir.h"

namespace fs = std::filesystem;

namespace Halvorn {
namespace {

TEST(UtilFilesThreads, ConcurrentWritesOfOneFileNeverMix) {
  const std::string dir = TestSupport::FreshDir();
  const std::string target = dir + "/version_list.txt";
  constexpr int kThreads = 8, kRounds = 25;
  std::set<std::string> contents;
  for (int t = 0; t < kThreads; ++t) contents.insert(std::string(50000 + t * 1000, static_cast<char>('a' + t)));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string mine(50000 + t * 1000, static_cast<char>('a' + t));
      for (int r = 0; r < kRounds; ++r) {
        Util::WriteFile(target, mine, r % 2 == 1);
        // Whatever is there now is one whole write, plain or compressed.
        std::string seen = Util::GetFileBytes(target);
        if (seen.size() >= 2 && seen[0] == '\x1f' && seen[1] == '\x8b') seen = Util::UnzipBytes(seen);
        EXPECT_TRUE(contents.count(seen)) << "a torn file of " << seen.size() << " bytes";
        EXPECT_EQ(Util::md5file(target).size(), 32u);
      }
    });
  }
  for (auto& t : threads) t.join();
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"version_list.txt"});  // no temporary file stays behind
}

}  // namespace
}  // namespace Halvorn
