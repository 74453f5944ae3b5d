/*
 * Turns a tip id into text for the player's language. GetTip fills the shared table on first use
 * through ReadJson, then picks the column that GetUserLanguage names at each call, so a language
 * change takes effect without a reload.
 */
#include "hotupdate/LoadingTip.h"

#include <nlohmann/json.hpp>

#include "core/Util.h"
#include "platform/engine/BoundedJson.h"
#include "resources/KResourceModule.h"
#include "resources/ResMgr.h"

namespace Halvorn {

namespace {
const char* const kTipTable = "configI18nLoadingtips";
}

const std::map<std::string, std::string> LoadingTip::languages = {
    {"Chinese", "cn"},    {"ChineseSimplified", "cn"}, {"English", "en"},  {"Unknown", "en"},
    {"ChineseTraditional", "tw"}, {"French", "fr"},    {"German", "gr"},   {"Russian", "ru"},
    {"Portuguese", "pt"}, {"Japanese", "jp"},          {"Korean", "kr"},   {"Thai", "th"},
    {"Spanish", "es"},    {"Italian", "it"},           {"Vietnamese", "vn"}, {"Arabic", "ar"},
    {"Turkish", "tr"},    {"Indonesian", "id"},
};

// Applied last, on the final code: a stored or system "id" selects the column "bi".
const std::map<std::string, std::string> LoadingTip::language_reverse = {{"id", "bi"}};

std::string LoadingTip::GetUserLanguage() {
  std::string code = Util::GetPlayerData("Language", std::nullopt);
  bool known = false;
  // A stored code counts only if it is one of the mapped codes; otherwise the system language
  // decides, with "en" for an unmapped one.
  for (const auto& [name, c] : languages) known = known || c == code;
  if (code.empty() || !known) {
    auto it = languages.find(Util::GetLocalLanguage());
    code = it == languages.end() ? "en" : it->second;
  }
  auto rev = language_reverse.find(code);
  return rev == language_reverse.end() ? code : rev->second;
}

std::optional<std::vector<LoadingTip::Row>> LoadingTip::ReadJson(const std::string& content) {
  auto json = Engine::BoundedJson::Parse(content);
  if (!json.is_array()) return std::nullopt;
  std::vector<Row> rows;
  for (const auto& element : json) {
    Row row;
    // An element that is not an object still yields an empty row, keeping one row per element.
    // Non-string values are kept as their JSON text, so 5 becomes "5".
    if (element.is_object())
      for (auto it = element.begin(); it != element.end(); ++it)
        row[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string LoadingTip::GetTip(const std::optional<std::string>& id) {
  if (!id || id->empty()) return "";
  if (!tips) {
    // Set before reading, so a missing or unusable table is not read again and ids are shown
    // instead. With duplicate ids the last row wins.
    tips.emplace();
    std::optional<std::vector<Row>> rows;
    if (KResourceModule::IsStreamingAssetsExists(kTipTable)) rows = ReadJson(ResMgr::LoadInAppFileBytes(kTipTable));
    if (rows)
      for (auto& row : *rows) (*tips)[row["id"]] = std::move(row);
  }
  auto row = tips->find(*id);
  if (row == tips->end()) return *id;
  auto text = row->second.find(GetUserLanguage());
  return text == row->second.end() ? *id : text->second;
}

void LoadingTip::ResetForTests() { tips.reset(); }

}  // namespace Halvorn
