#pragma once
// Shared by the SDK layer's tests: packaged and document folders of the test program, a fresh
// preference store, scripted native SDK and SDK-layer state per test, and a frame driver.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/android/ScriptedNativeSdk.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameDriver.h"

namespace halvornsdk::test {

const std::string& PackagedDir();
// Writes (or with nullopt removes) a packaged file.
void WritePackaged(const std::string& relPath, const std::optional<std::string>& bytes);
std::string Base64(const std::string& bytes);
// Writes "channel.csc" as the Base64 text of the JSON text; nullopt removes it.
void WriteChannel(const std::optional<std::string>& json);
// The packaged "stage": "Production" or "Develop".
void SetProduction(bool production);

class SdkFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Texts of the calls the scripted SDK received for `method`, one "a, b" per call.
  std::vector<std::string> CallsTo(const std::string& method) const;

  std::shared_ptr<Android::ScriptedNativeSdk> sdk;
  Engine::FrameDriver driver;
  Engine::LogCapture log;
};

}  // namespace halvornsdk::test
