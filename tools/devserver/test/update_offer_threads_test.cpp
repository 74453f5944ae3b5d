// The gate offering a newer resource version by the version a request names, and the CDN's
// throttle, which sends whole files in pieces and counts what it sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/devserver/CdnServer.h"
#include "tools/devserver/GateServer.h"

namespace {

using Halvorn::DevServer::CdnServer;
using Halvorn::DevServer::GateServer;
using nlohmann::json;

// A failed request or another status marks the test failed but does not end it. With no response
// the result is a null json, and a body that does not parse gives a discarded value, not an
// exception.
json Check(GateServer& gate, const std::string& body) {
  httplib::Client c("127.0.0.1", gate.port());
  auto r = c.Post("/auth/checkupdate", body, "application/json");
  EXPECT_TRUE(r && r->status == 200);
  return r ? json::parse(r->body, nullptr, false) : json();
}

TEST(GateUpdateOffer, DecidesByTheVersionAsked) {
  GateServer gate;
  // No case below expects the target 1.0.0, so a target taken from this decision instead of the
  // offer or the asked version would show.
  gate.SetDecision({{"isWhiteDevice", true}, {"UpdateType", 0}, {"target", "1.0.0"}, {"country", "NO"}});
  gate.SetUpdateTo("1.0.1");
  struct Case {
    std::string body;
    int type;
    std::string target;
  };
  // Below the offer the reply is type 3 with the offer as target. At or above it the type is 0 and
  // the asked version comes back, so 1.2.0 is not taken down to 1.0.1.
  for (const Case& c : {Case{R"({"version":"1.0.0"})", 3, "1.0.1"}, Case{R"({"version":"0.9.12"})", 3, "1.0.1"},
                        Case{R"({"version":"1.0.1"})", 0, "1.0.1"}, Case{R"({"version":"1.2.0"})", 0, "1.2.0"},
                        // Nothing to go by reads as the empty version: below any offer.
                        Case{R"({})", 3, "1.0.1"}, Case{"not json", 3, "1.0.1"}}) {
    const json reply = Check(gate, c.body);
    EXPECT_EQ(reply["UpdateType"], c.type) << c.body;
    EXPECT_EQ(reply["target"], c.target) << c.body;
    EXPECT_EQ(reply["isWhiteDevice"], true) << "the rest of the decision stays";
    EXPECT_EQ(reply["country"], "NO");
  }
  // An empty version withdraws the offer: 1.0.0, answered with 3 above, gets the decision's own 0
  // again.
  gate.SetUpdateTo("");
  EXPECT_EQ(Check(gate, R"({"version":"1.0.0"})")["UpdateType"], 0) << "back to the decision as set";
  // Six cases and the request after the withdrawal.
  EXPECT_EQ(gate.Checks(), 7);
}

TEST(CdnThrottle, SendsWholeAndRangedFilesInPiecesAndCountsThem) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "halvorn_cdn_throttle_test";
  std::filesystem::create_directories(folder);
  std::string bytes;
  // The alphabet repeats every 26 bytes and 300 is no multiple of that, so a lost or repeated run
  // of 300 bytes would change the text.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>('a' + i % 26);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // server reads it.
  std::ofstream(folder / "f.bin", std::ios::binary) << bytes;

  CdnServer cdn(folder.string());
  // 5000 is 16 times 300 plus 200, while the 900-byte range below is exactly three times 300, so
  // uneven and even lengths are both tried.
  cdn.SetThrottle(300, 0);
  httplib::Client c("127.0.0.1", cdn.port());
  auto whole = c.Get("/f.bin");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, bytes);
  EXPECT_EQ(whole->get_header_value("Content-Length"), "5000");
  // An open-ended range: bytes 4100 to 4999, which is 900 bytes.
  auto part = c.Get("/f.bin", {{"Range", "bytes=4100-"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, bytes.substr(4100));
  // The count adds up over requests and holds body bytes only, without headers.
  EXPECT_EQ(cdn.BytesSent(), 5000 + 900);

  // Changing the throttle keeps the running count, which goes from 5900 to 10900.
  cdn.SetThrottle(0, 0);
  EXPECT_EQ(c.Get("/f.bin")->body, bytes);
  EXPECT_EQ(cdn.BytesSent(), 5000 + 900 + 5000);
  std::filesystem::remove_all(folder);
}

}  // namespace
