/*
 * Supplies the packing rules as a cached list ordered by folder depth. GetConf fetches the text
 * through RulesText, which reads a project file when ProjectRoot is set and the configuration
 * bundle otherwise, passes it to ReadJson and keeps the sorted outcome in result. Later calls
 * return that same list until result is cleared.
 */
#include "resources/BundleEditor.h"
#include "platform/engine/BoundedJson.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/Log.h"
#include "core/Util.h"
#include "resources/BundleConfig.h"

namespace Halvorn {

namespace {

// Folder depth as slashes plus one: "Assets/ui" gives 2 and "Assets/ui/shop" gives 3.
size_t Segments(const std::string& dir) { return std::count(dir.begin(), dir.end(), '/') + 1; }

std::optional<std::string> RulesText() {
  if (!BundleEditor::ProjectRoot.empty()) {
    const std::string file = BundleEditor::ProjectRoot + "/" + BundleEditor::kRulesFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
      Log::Error("Packing rules not found: {0}", file);
      return std::nullopt;
    }
    return Util::GetFileText(file);
  }
  return BundleConfig::ConfText("bundle");
}

}  // namespace

std::optional<std::vector<BundleEditor::JsonItem>> BundleEditor::ReadJson(const std::string& content) {
  nlohmann::json doc = Engine::BoundedJson::Parse(content);
  if (doc.is_discarded() || !doc.is_array()) return std::nullopt;
  std::vector<JsonItem> items;
  for (const auto& e : doc) {
    JsonItem item;
    // The order of the tests matters: operator[] on a const JSON object requires the key to exist,
    // and get throws on a wrong type, so presence and type come first. Only Dir is required; a
    // missing Strategy becomes 0, which is LastDir.
    const bool ok = e.is_object() && e.contains("Dir") && e["Dir"].is_string() &&
                    (!e.contains("Strategy") || (e["Strategy"].is_number_integer() && e["Strategy"].get<int64_t>() >= 0 &&
                                                 e["Strategy"].get<int64_t>() <= 2)) &&
                    (!e.contains("MD5") || e["MD5"].is_boolean()) &&
                    (!e.contains("NameStrip") || e["NameStrip"].is_string()) &&
                    (!e.contains("BundleStrip") || e["BundleStrip"].is_string());
    if (!ok) {
      Log::Error("Packing rule skipped, it needs a \"Dir\" text, a \"Strategy\" of 0, 1 or 2, a boolean \"MD5\" "
                 "and texts for the strips: {0}",
                 Engine::BoundedJson::Prefix(e));
      continue;
    }
    item.Dir = e["Dir"].get<std::string>();
    item.Strategy = static_cast<BundlePackStrategy>(e.value("Strategy", 0));
    item.MD5 = e.value("MD5", false);
    item.NameStrip = e.value("NameStrip", std::string());
    item.BundleStrip = e.value("BundleStrip", std::string());
    items.push_back(std::move(item));
  }
  return items;
}

const std::vector<BundleEditor::JsonItem>& BundleEditor::GetConf() {
  if (result) return *result;
  std::optional<std::string> text = RulesText();
  std::optional<std::vector<JsonItem>> items = text ? ReadJson(*text) : std::nullopt;
  if (text && !items) Log::Error("Packing rules do not parse as a JSON array");
  if (!text) {
    // No configuration bundle yet: nothing is kept, the next call tries again.
    static const std::vector<JsonItem> none;
    return none;
  }
  // Text that does not parse is kept as an empty list, so it is not read and logged again on each
  // call.
  result = items.value_or(std::vector<JsonItem>{});
  // Deepest first lets a search from the front meet "Assets/ui/shop" before "Assets/ui"; the
  // stable sort keeps rules of equal depth in the order of the text.
  std::stable_sort(result->begin(), result->end(),
                   [](const JsonItem& a, const JsonItem& b) { return Segments(a.Dir) > Segments(b.Dir); });
  return *result;
}

}  // namespace Halvorn
