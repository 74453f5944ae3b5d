#pragma once
// The platform game centre (sign-in, achievements, leaderboards) driven through the engine's
// social-platform interface. InitSdk owns one for the app's life; on Android nothing calls it
// and it stays signed out. Without a social platform set, nothing signs in. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace halvornsdk {

class GameCenterManager {
 public:
  struct Achievement {
    std::string id;
    double percentCompleted = 0;
    bool completed = false;
  };
  struct AchievementDescription {
    std::string id;
    std::string title;
  };
  struct LocalUser {
    std::string userName;
    std::string id;
    bool underage = false;
    bool authenticated = false;
  };
  // The engine's social platform, as far as the game centre uses it.
  class SocialPlatform {
   public:
    virtual ~SocialPlatform() = default;
    virtual const LocalUser& localUser() const = 0;
    virtual void Authenticate(std::function<void(bool)> done) = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;
    virtual void ReportScore(int64_t score, const std::string& board, std::function<void(bool)> done) = 0;
    virtual void ReportProgress(const std::string& achievement, double percent, std::function<void(bool)> done) = 0;
  };

  bool GameCenterState = false;  // signed in
  std::string userName;
  std::string id;

  // None on this platform.
  std::shared_ptr<SocialPlatform> social;

  void Authenticate();
  void HandleAuthenticated(bool success);
  void ShowAchievementsUI();
  void ShowLeaderboardUI();
  void ReportScore(const std::string& label, int32_t score);
  void ReportProgress(const std::string& label, double score);
  void HandleScoreReported(bool success);
  void HandleProgressReported(bool success);
  void HandleFriendsLoaded(bool success);
  void HandleAchievementsLoaded(const std::vector<Achievement>& achievements);
  void HandleAchievementDescriptionsLoaded(const std::vector<AchievementDescription>& descriptions);

 private:
  bool SignedIn() const { return social && social->localUser().authenticated; }
};

}  // namespace halvornsdk
