/*
 * Gives file-based tests a folder of their own and reads and writes file contents byte for byte.
 */
#pragma once
// A fresh, empty folder per test under HALVORN_TEST_TMP (or the GoogleTest temp folder).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace Halvorn::TestSupport {

// Works only inside a running test, because the name comes from GoogleTest's current test info. A
// second call with the same tag empties the first folder, so two folders in one test need
// different tags.
inline std::string FreshDir(const std::string& tag = "") {
  const char* env = std::getenv("HALVORN_TEST_TMP");
  std::filesystem::path base = env && *env ? env : ::testing::TempDir();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name() + tag;
  // Parameterised tests carry slashes in their names, which would nest folders.
  for (char& c : name)
    if (c == '/') c = '_';
  std::filesystem::path dir = base / "storage" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

inline void WriteRaw(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadRaw(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a shell command; its exit status.
inline int Shell(const std::string& command) { return std::system(command.c_str()); }

}  // namespace Halvorn::TestSupport
