/*
 * Drives sign-in, score and achievement reporting through the social platform object, and tells
 * InitSdk how sign-in ended. Authenticate starts the sign-in and HandleAuthenticated finishes it,
 * storing the user's name and id. The calls that show pages or report results do nothing unless
 * the platform's own user is authenticated; they do not consult GameCenterState, which only stops
 * a repeated sign-in.
 */
#include "sdk/GameCenterManager.h"

#include "core/Log.h"
#include "sdk/InitSdk.h"

namespace halvornsdk {

namespace {
const char* Bool(bool b) { return b ? "True" : "False"; }
}  // namespace

void GameCenterManager::Authenticate() {
  if (GameCenterState || !social) return;
  // The callback holds a plain this pointer, so the manager must outlive any pending answer; the
  // same goes for the two report calls below.
  social->Authenticate([this](bool success) { HandleAuthenticated(success); });
}

void GameCenterManager::HandleAuthenticated(bool success) {
  GameCenterState = success;
  Halvorn::Log::Info("*** HandleAuthenticated: success = {0}", Bool(success));
  // The platform is checked again because it is a public member that may have been cleared since
  // the request. On this path userName and id keep their earlier values.
  if (!success || !social) {
    InitSdk::OnHandleAuthenticated(false);
    return;
  }
  const LocalUser& user = social->localUser();
  userName = user.userName;
  id = user.id;
  Halvorn::Log::Info("*** HandleAuthenticated: {0} {1} underage = {2}", userName, id, Bool(user.underage));
  // Told last, so that userName and id are already filled in when InitSdk reacts.
  InitSdk::OnHandleAuthenticated(true);
}

void GameCenterManager::ShowAchievementsUI() {
  if (SignedIn()) social->ShowAchievementsUI();
}

void GameCenterManager::ShowLeaderboardUI() {
  if (SignedIn()) social->ShowLeaderboardUI();
}

void GameCenterManager::ReportScore(const std::string& label, int32_t score) {
  if (!SignedIn()) return;
  // The platform takes the score before the board name, the reverse of this method's own order.
  // The outcome arrives later in HandleScoreReported.
  social->ReportScore(score, label, [this](bool success) { HandleScoreReported(success); });
  Halvorn::Log::Info("*** ReportScore: success = {0} {1}", label, score);
}

void GameCenterManager::ReportProgress(const std::string& label, double score) {
  if (!SignedIn()) return;
  // The score is handed on unscaled as the platform's percent value.
  social->ReportProgress(label, score, [this](bool success) { HandleProgressReported(success); });
  Halvorn::Log::Info("*** ReportProgress: success = {0} {1}", label, score);
}

void GameCenterManager::HandleScoreReported(bool success) {
  Halvorn::Log::Info("*** HandleScoreReported: success = {0}", Bool(success));
}

void GameCenterManager::HandleProgressReported(bool success) {
  Halvorn::Log::Info("*** HandleProgressReported: success = {0}", Bool(success));
}

void GameCenterManager::HandleFriendsLoaded(bool success) {
  Halvorn::Log::Info("*** HandleFriendsLoaded: success = {0}", Bool(success));
}

void GameCenterManager::HandleAchievementsLoaded(const std::vector<Achievement>& achievements) {
  Halvorn::Log::Info("*** HandleAchievementsLoaded");
  for (const Achievement& a : achievements)
    Halvorn::Log::Info("*   achievement = {0} {1} {2}", a.id, a.percentCompleted, Bool(a.completed));
}

void GameCenterManager::HandleAchievementDescriptionsLoaded(const std::vector<AchievementDescription>& descriptions) {
  Halvorn::Log::Info("*** HandleAchievementDescriptionsLoaded");
  for (const AchievementDescription& d : descriptions)
    Halvorn::Log::Info("*   achievement description = {0} {1}", d.id, d.title);
}

}  // namespace halvornsdk
