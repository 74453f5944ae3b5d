/*
 * Feeds argument lists to ParseHostOptions with "P" and "D" as the fallback folders, then checks
 * either the fields of the returned options or the std::invalid_argument it throws. No app is
 * started.
 */
#include <gtest/gtest.h>

#include "host/HostOptions.h"

namespace Host {
namespace {

TEST(HostOptions, DefaultsAndEveryOption) {
  auto o = ParseHostOptions({}, "P", "D");
  EXPECT_EQ(o.packaged, "P");
  EXPECT_EQ(o.data, "D");
  // For the fields dereferenced further down this tests presence, not value: frames set to 0 would
  // fail here too.
  EXPECT_FALSE(o.frames || o.seconds || o.fast || o.quiet || o.luaApi || o.debugBuild || o.plainLua);

  o = ParseHostOptions({"--frames", "12", "--seconds", "1.5", "--fast", "--quiet", "--packaged", "a", "--data", "b",
                        "--log-level", "Warning", "--lua-api", "--debug", "--plain-lua", "--dev-lua", "lua",
                        "--game-server", "127.0.0.1:4000", "--gate", "http://127.0.0.1:4001", "--cdn",
                        "https://127.0.0.1:4002", "--ca-file", "ca.pem", "--sdk-answer", "requestLogin=failure:40001",
                        "--sdk-answer", "requestPay=duplicate"},
                       "P", "D");
  EXPECT_EQ(*o.frames, 12);
  EXPECT_DOUBLE_EQ(*o.seconds, 1.5);
  EXPECT_TRUE(o.fast && o.quiet && o.luaApi && o.debugBuild && o.plainLua);
  EXPECT_EQ(o.packaged, "a");
  EXPECT_EQ(o.data, "b");
  EXPECT_EQ(*o.logLevel, "Warning");
  EXPECT_EQ(*o.devLua, "lua");
  EXPECT_EQ(*o.gameServer, "127.0.0.1:4000");
  EXPECT_EQ(*o.gate, "http://127.0.0.1:4001");
  EXPECT_EQ(*o.cdn, "https://127.0.0.1:4002");
  EXPECT_EQ(*o.caFile, "ca.pem");
  // A repeated --sdk-answer adds an entry, in command-line order. Each splits at '=', so
  // "requestLogin=failure:40001" gives "requestLogin" and "failure:40001", colon kept.
  EXPECT_EQ(o.sdkAnswers, (std::vector<std::pair<std::string, std::string>>{{"requestLogin", "failure:40001"},
                                                                           {"requestPay", "duplicate"}}));
}

TEST(HostOptions, BadArgumentsNameTheOption) {
  const std::vector<std::vector<std::string>> bad = {
      {"--frames"}, {"--frames", "x"}, {"--frames", "-3"}, {"--seconds", "1s"}, {"--bogus"}, {"--data"}, {"--dev-lua"},
      {"--game-server"}, {"--game-server", "localhost"}, {"--game-server", "host:"}, {"--game-server", ":80"},
      {"--game-server", "host:x"}, {"--gate"}, {"--gate", "127.0.0.1:4001"}, {"--cdn", "ftp://x"}, {"--ca-file"},
      {"--sdk-answer"}, {"--sdk-answer", "requestLogin"}, {"--sdk-answer", "noSuchMethod=success"},
      {"--sdk-answer", "requestLogin=maybe"}};
  for (const auto& args : bad) {
    try {
      ParseHostOptions(args, "P", "D");
      // Reached only if nothing was thrown; it records the failure without throwing, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted " << args[0];
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(args[0]), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace Host
