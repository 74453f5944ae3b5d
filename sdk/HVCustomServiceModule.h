#pragma once
// The customer-service chat of the native SDK: started after the SDK start-up, kept up to date
// with the player's role info, its entry pages opened by name, and the unread-message count
// passed to Lua as the event "SetUnreadMessageCount". Entry pages and role syncs wait for the
// chat's "halvCustomerSdkInit". Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Task.h"
#include "platform/engine/Texture2D.h"

namespace halvornsdk {

class HVCustomServiceModule {
 public:
  static constexpr const char* JumpKey_Conversation = "Online";
  static constexpr const char* JumpKey_RobotConversation = "Robot";
  static constexpr const char* JumpKey_FAQ = "GameFAQ";
  static constexpr const char* JumpKey_Private = "yszcFAQ";

  int32_t MsgCount = 0;

  bool Initialized() const { return _isSdkInited; }
  void Init();
  void OnInitSuccess();
  int32_t GetUnreadMessageCount() const { return MsgCount; }
  void UpdateUserInfo(const std::string& playerUid, const std::string& userName, const std::string& serverId,
                      const std::string& languageId, const std::optional<std::string>& extParams);
  void UpdateHeadData(bool isUserNormalHead, const std::string& headData);
  void SyncRoleInfo();
  void ShowConversation();
  void ShowRobotConversation();
  void ShowPrivatePolicy();
  void ShowOperation(const std::string& storyNode, int32_t index);
  void ShowFAQSection(const std::string& sectionPublishId);
  void ShowFAQs();
  void ShowSingleFAQ(const std::string& faqId);
  void OnRemoteNotification(const std::string& answer);
  void OnSetUnreadMessageCount(const std::string& answer);

  // The engine's built-in "default_head" as Base64 PNG; "" when it cannot be encoded.
  static std::string GetDefaultCustomServerHead();
  // A readable, uncompressed copy of a texture.
  static std::shared_ptr<Engine::Texture2D> DeCompress(const Engine::Texture2D& source);
  void SetCustomServerHead(bool isUserNormalHead, const std::string& headData);
  // Loads a stock avatar texture and keeps it as the head; the default head when that fails.
  Engine::Task<void> SetTexturePngBase64String(std::string relPath);

  // The player values live in the player data centre.
  std::string AccountId() const;
  std::string UserId() const;
  std::string UserName() const;
  std::string ServerId() const;
  std::string LanguageCode() const;
  const std::string& HeadData() const { return _headData; }

 private:
  void Jump(const std::string& page, const std::string& what);

  bool _isSdkInited = false;
  std::string _headData;
};

}  // namespace halvornsdk
