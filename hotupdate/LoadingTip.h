#pragma once
// The loading screen's texts, in the player's language, from the packaged tip table
// "configI18nLoadingtips" (a JSON array of rows: "id" and one column per language code). It is
// read at first use, before any Lua or bundle text exists, and kept for the process. Main thread.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Halvorn {

struct Tip {
  std::string id, cn, en, tw, fr, gr, ru, pt;
};

class LoadingTip {
 public:
  using Row = std::map<std::string, std::string>;

  static const std::map<std::string, std::string> languages;         // system language -> code
  static const std::map<std::string, std::string> language_reverse;  // code replacements

  // The row's text in the user language; the id itself without a row or column; "" for "".
  static std::string GetTip(const std::optional<std::string>& id);
  static std::string GetUserLanguage();
  // One row per element of a JSON array (member values as texts); none for anything else.
  static std::optional<std::vector<Row>> ReadJson(const std::string& content);

  // Forgets the table read (tests).
  static void ResetForTests();

 private:
  static inline std::optional<std::map<std::string, Row>> tips;
};

}  // namespace Halvorn
