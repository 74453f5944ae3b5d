/*
 * Keeps the native customer-service chat supplied with the player's identity and avatar, opens its
 * pages and takes in its unread count. Init starts the chat and prepares a default avatar;
 * OnInitSuccess then opens the gate that role syncs and page jumps check. Player values live in
 * the shared user data centre, while the avatar text, the gate and the count are held here. Unread
 * answers are checked against the current player before they change the count and reach Lua.
 */
#include "sdk/HVCustomServiceModule.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "core/Redaction.h"
#include "luaenv/XLuaEvent.h"
#include "platform/engine/BoundedJson.h"
#include "resources/ResMgr.h"
#include "sdk/HalvornSDK.h"
#include "sdk/InitSdk.h"
#include "sdk/UserDataCenterModule.h"

namespace halvornsdk {

namespace {

std::string ToBase64(const std::string& bytes) {
  // Four characters for each started group of three bytes, plus one for the terminating NUL that
  // EVP_EncodeBlock writes. Five bytes give (5 + 2) / 3 = 2 groups, so 9 are reserved and the
  // resize below keeps 8.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// The engine's built-in avatar: a plain grey square.
std::shared_ptr<Engine::Texture2D> BuiltinDefaultHead() {
  auto t = std::make_shared<Engine::Texture2D>(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) t->SetPixel32(x, y, 0x9A9A9AFFu);
  return t;
}

// Encodes a pixel copy rather than the texture itself. Exceptions pass through to the callers,
// which fall back or return an empty string.
std::string PngBase64(const Engine::Texture2D& texture) {
  return ToBase64(HVCustomServiceModule::DeCompress(texture)->EncodeToPNG());
}

UserDataCenterModule& Data() { return InitSdk::UserDataCenter(); }

}  // namespace

std::string HVCustomServiceModule::AccountId() const { return Data().GetAccountId(); }
std::string HVCustomServiceModule::UserId() const { return Data().GetUserId(); }
std::string HVCustomServiceModule::UserName() const { return Data().GetUserName(); }
std::string HVCustomServiceModule::ServerId() const { return Data().GetServerId(); }
std::string HVCustomServiceModule::LanguageCode() const { return Data().GetLanguage(); }

void HVCustomServiceModule::Init() {
  Halvorn::Log::Debug("HVCustomServiceModule Init");
  HalvornSDK::getInstance().InitChatSDK(0, "", "");
  _headData = GetDefaultCustomServerHead();
}

void HVCustomServiceModule::OnInitSuccess() {
  // Must be set before UpdateUserInfo below, whose SyncRoleInfo returns at once while this is
  // false.
  _isSdkInited = true;
  if (AccountId().empty() || UserId().empty()) {
    HalvornSDK::getInstance().queryUnreadMessageNumber();
    return;
  }
  // Writes the stored values back unchanged; the point is the sync, which delivers whatever was
  // set before the chat was ready.
  UpdateUserInfo(UserId(), UserName(), ServerId(), LanguageCode(), std::nullopt);
}

// Before the chat is ready the values are still stored and only the sync is skipped. The last
// parameter is ignored.
void HVCustomServiceModule::UpdateUserInfo(const std::string& playerUid, const std::string& userName,
                                           const std::string& serverId, const std::string& languageId,
                                           const std::optional<std::string>&) {
  Data().SetUserId(playerUid);
  Data().SetUserName(userName);
  Data().SetServerId(serverId);
  Data().SetLanguage(languageId);
  SyncRoleInfo();
  HalvornSDK::getInstance().queryUnreadMessageNumber();
}

void HVCustomServiceModule::SyncRoleInfo() {
  if (!_isSdkInited) return;
  const std::string account = AccountId();
  HalvornSDK::getInstance().UpdateRoleInfo(LanguageCode(), account, account, UserId(), ServerId(), UserName(),
                                           _headData, InitSdk::GetDeviceId());
  // Role data and the avatar are shortened in the log.
  Halvorn::Log::Debug("HVCustomServiceModule SyncRoleInfo language: " + LanguageCode() +
                      " player: " + Halvorn::Redaction::Short(UserId()) + " server: " + ServerId() +
                      " name: " + Halvorn::Redaction::Short(UserName()) +
                      " head: " + Halvorn::Redaction::Short(_headData));
}

void HVCustomServiceModule::UpdateHeadData(bool isUserNormalHead, const std::string& headData) {
  SetCustomServerHead(isUserNormalHead, headData);
  SyncRoleInfo();
}

// headData has two meanings: for a normal head it is a texture path to load and convert, otherwise
// it is kept as the avatar text itself. Empty selects the default head in either case.
void HVCustomServiceModule::SetCustomServerHead(bool isUserNormalHead, const std::string& headData) {
  if (headData.empty()) {
    _headData = GetDefaultCustomServerHead();
  } else if (isUserNormalHead) {
    SetTexturePngBase64String(headData).Forget();  // the converted head goes with the next sync
  } else {
    _headData = headData;
  }
}

// The path is taken by value because the coroutine outlives the call that started it; a reference
// could dangle after the first suspension. The module itself must also live until the load ends.
Engine::Task<void> HVCustomServiceModule::SetTexturePngBase64String(std::string relPath) {
  // The conversion always lands after the sync that asked for it, even when the load fails at once.
  co_await Engine::Yield();
  std::shared_ptr<Engine::Texture2D> tex;
  try {
    tex = co_await Halvorn::ResMgr::Instance().GetTexture2DAsync(relPath, Halvorn::LoadQueuePriority::Normal);
  } catch (const std::exception& e) {
    Halvorn::Log::Warning("HVCustomServiceModule {0}: {1}", relPath, e.what());
  }
  if (tex) {
    try {
      _headData = PngBase64(*tex);
      co_return;
    } catch (const std::exception&) {
      Halvorn::Log::Error("HVCustomServiceModule {0}: ToBase64String failed.", relPath);
    }
  }
  // Reached both when the load gave no texture and when a loaded one could not be encoded; the
  // message tells the two apart.
  Halvorn::Log::Warning(tex ? "HVCustomServiceModule tex.isReadable = false." : "HVCustomServiceModule tex is null.");
  _headData = GetDefaultCustomServerHead();
}

std::string HVCustomServiceModule::GetDefaultCustomServerHead() {
  auto tex = BuiltinDefaultHead();
  if (!tex) return {};
  try {
    return PngBase64(*tex);
  } catch (const std::exception& e) {
    Halvorn::Log::Warning("HVCustomServiceModule default head: {0}", e.what());
    return {};
  }
}

std::shared_ptr<Engine::Texture2D> HVCustomServiceModule::DeCompress(const Engine::Texture2D& source) {
  auto copy = std::make_shared<Engine::Texture2D>(source.width(), source.height());
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x) copy->SetPixel32(x, y, source.GetPixel32(x, y));
  return copy;
}

// The page name goes to the SDK as it is, while what serves only the log. Before the chat is ready
// the request is dropped, not queued.
void HVCustomServiceModule::Jump(const std::string& page, const std::string& what) {
  if (!_isSdkInited) return;
  HalvornSDK::getInstance().JumpToMoudle(page);
  Halvorn::Log::Info("HVCustomServiceModule " + what + " " + page);
}

void HVCustomServiceModule::ShowConversation() {
  // Jump makes the same check, but it is needed here too: otherwise the unread count would be
  // cleared although no page opens.
  if (!_isSdkInited) return;
  MsgCount = 0;
  Jump(JumpKey_Conversation, "ShowConversation");
}

void HVCustomServiceModule::ShowRobotConversation() {
  if (!_isSdkInited) return;
  MsgCount = 0;
  Jump(JumpKey_RobotConversation, "ShowRobotConversation");
}

void HVCustomServiceModule::ShowPrivatePolicy() { Jump(JumpKey_Private, "ShowPrivatePolicy"); }
void HVCustomServiceModule::ShowFAQs() { Jump(JumpKey_FAQ, "ShowFAQs"); }
void HVCustomServiceModule::ShowFAQSection(const std::string& sectionPublishId) {
  Jump(sectionPublishId, "ShowFAQSection");
}
void HVCustomServiceModule::ShowSingleFAQ(const std::string& faqId) { Jump(faqId, "ShowSingleFAQ"); }
// The index appears only in the log text; the story node alone selects the page.
void HVCustomServiceModule::ShowOperation(const std::string& storyNode, int32_t index) {
  Jump(storyNode, "ShowOperation " + std::to_string(index));
}

// The notification's content is not read; it is just a cue to ask for the unread number again.
void HVCustomServiceModule::OnRemoteNotification(const std::string&) {
  if (_isSdkInited) HalvornSDK::getInstance().queryUnreadMessageNumber();
}

// For the current player "42", {"data":{"badge":"3","cp_active_player_id":"42"}} sets MsgCount to
// 3 and sends "3" to Lua. An answer that fails a check leaves the count as it was and raises no
// event.
void HVCustomServiceModule::OnSetUnreadMessageCount(const std::string& answer) {
  auto j = Engine::BoundedJson::Parse(answer);
  if (j.is_discarded() || !j.is_object() || !j.contains("data") || !j["data"].is_object()) {
    Halvorn::Log::Warning("HVCustomServiceModule: unread count answer dropped, not a JSON object with data");
    return;
  }
  const auto& data = j["data"];
  // Accepts a field as a string or an integer, so "3" and 3 both read as "3". Missing fields and
  // other types read as empty.
  auto text = [&](const char* key) -> std::string {
    auto it = data.find(key);
    if (it == data.end()) return {};
    return it->is_string() ? it->get<std::string>() : (it->is_number_integer() ? it->dump() : std::string());
  };
  const std::string badgeText = text("badge");
  const std::string player = text("cp_active_player_id");
  // The empty check matters because UserId may be empty too, and two empty ids would otherwise
  // match.
  if (player.empty() || player != UserId()) return;
  int32_t badge = 0;
  try {
    size_t used = 0;
    const long v = std::stol(badgeText, &used);
    // stol stops at the first character that is not a digit: "3x" yields 3 with one of two
    // characters used, and is refused here. The range check covers platforms where long is wider
    // than 32 bits.
    if (used != badgeText.size() || v < INT32_MIN || v > INT32_MAX) return;
    badge = static_cast<int32_t>(v);
  } catch (const std::exception&) {
    return;  // missing or not a decimal integer
  }
  Halvorn::Log::Info("HVCustomServiceModule unread for " + Halvorn::Redaction::Short(player) + ": " + std::to_string(badge));
  // Stored before the event, so a Lua handler that asks for the count already gets the new one.
  MsgCount = badge;
  Halvorn::XLuaEvent::CallEvent("SetUnreadMessageCount", std::to_string(badge));
}

}  // namespace halvornsdk
