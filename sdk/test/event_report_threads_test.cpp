// The event report over the wire: posted as JSON to the development gate's report route.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "net/NetworkManager.h"
#include "platform/engine/TaskScheduler.h"
#include "sdk/InitSdk.h"
#include "sdk/LossTrack.h"
#include "sdk/test/SdkFixture.h"
#include "tools/devserver/GateServer.h"

namespace halvornsdk {
namespace {

// Runs a gate server and a network manager inside the test. The report URL hook and the manager's
// static Instance point at these members, so TearDown clears both before the members are
// destroyed.
class EventReportTest : public test::SdkFixture {
 protected:
  void SetUp() override {
    SdkFixture::SetUp();
    test::SetProduction(false);
    InitSdk::ReportGateUrl = [this] { return gate.Url(); };
    Halvorn::NetworkManager::Instance = &network;
  }
  void TearDown() override {
    Halvorn::NetworkManager::Instance = nullptr;
    InitSdk::ReportGateUrl = nullptr;
    SdkFixture::TearDown();
  }
  template <class F>
  void Until(F done) {
    // The report finishes on another thread's time, so the loop keeps running the scheduler's
    // frame point until the condition holds. With a sleep of 1 ms per round, it waits at least 20
    // seconds before giving up.
    for (int i = 0; i < 20000 && !done(); ++i) {
      Engine::TaskScheduler::RunFramePoint();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done());
  }

  Halvorn::DevServer::GateServer gate;
  Halvorn::NetworkManager network;
};

TEST_F(EventReportTest, StagePostedToTheGateThenTheCompletionLine) {
  LossTrack::Add(LossReason::resource_update_end, "2");
  EXPECT_FALSE(log.Contains("Report Event: "));  // only once the request ends
  Until([&] { return log.Contains("Report Value: 2"); });
  EXPECT_TRUE(log.Contains("Report Event: custom_loss resource_update_end"));
  auto reports = gate.Reports();
  // Exactly one post is expected, and the assertion guards the index below.
  ASSERT_EQ(reports.size(), 1u);
  auto body = nlohmann::json::parse(reports[0]);
  EXPECT_EQ(body["event"], "custom_loss");
  EXPECT_EQ(body["key"], "resource_update_end");
  EXPECT_EQ(body["value"], "2");
}

TEST_F(EventReportTest, AFailedReportIsLostSilently) {
  // Stopping the gate first makes the request fail: the event line still appears, but no value
  // line.
  gate.Stop();
  LossTrack::AddEvent("connect_gate", "gate.example", "");
  Until([&] { return log.Contains("Report Event: connect_gate gate.example"); });
  EXPECT_FALSE(log.Contains("Report Value: "));
  EXPECT_TRUE(gate.Reports().empty());
}

}  // namespace
}  // namespace halvornsdk
