/*
 * Turns the JSON description of a sound project's banks into the bytes of one bank file per bank,
 * keyed by file name. The helpers throw on a missing or malformed required member, and
 * BankFilesFromInfo catches that and reports it as text, so the caller gets all banks or none.
 */
#include "tools/halvorn-pack/SoundBanks.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "core/SafePath.h"
#include "platform/audio/BankFile.h"
#include "platform/engine/BoundedJson.h"

namespace Halvorn::Pack {

namespace {

using nlohmann::json;
using AudioEngine::BankFile;

// Takes a number or its decimal text: 42 and "42" both give 42. The whole string must be used up,
// so "42x", "-1" and "4294967296" are refused.
uint32_t Id(const json& e) {
  const json& id = e.at("Id");
  if (id.is_number_unsigned() && id.get<uint64_t>() <= UINT32_MAX) return id.get<uint32_t>();
  if (id.is_string()) {
    const std::string& s = id.get_ref<const std::string&>();
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return v;
  }
  throw std::runtime_error("\"Id\" is not an unsigned 32-bit number: " + id.dump());
}

// Also takes a number or text; a missing key throws, unlike in Text() and List().
float Number(const json& e, const char* key) {
  const json& v = e.at(key);
  if (v.is_number()) return v.get<float>();
  return std::stof(v.get<std::string>());
}

// For optional members: absent and not a string both give an empty string.
std::string Text(const json& e, const char* key) {
  auto it = e.find(key);
  return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}

const json& List(const json& e, const char* key) {
  // Static, because the function returns a reference that must outlive the call.
  static const json empty = json::array();
  auto it = e.find(key);
  return it != e.end() ? *it : empty;
}

std::vector<AudioEngine::BankGroup> Groups(const json& bank, const char* key, const char* membersKey) {
  std::vector<AudioEngine::BankGroup> out;
  for (const json& g : List(bank, key)) {
    AudioEngine::BankGroup group{Id(g), Text(g, "Name"), {}};
    for (const json& m : List(g, membersKey)) group.members.push_back({Id(m), Text(m, "Name")});
    out.push_back(std::move(group));
  }
  return out;
}

}  // namespace

std::optional<std::map<std::string, std::string>> BankFilesFromInfo(const std::string& infoText, std::string& error) {
  try {
    const json root = Engine::BoundedJson::ParseOrThrow(infoText);
    std::map<std::string, std::string> files;
    for (const json& b : root.at("SoundBanksInfo").at("SoundBanks")) {
      BankFile bank;
      bank.name = b.at("ShortName").get<std::string>();
      const std::string file = bank.name + ".bnk";
      // SafePath permits folders, so a slash is refused separately.
      if (!SafePath::Problem(file).empty() || file.find('/') != std::string::npos)
        throw std::runtime_error("bank name " + bank.name + " is not a plain file name");
      for (const json& e : List(b, "Events")) {
        AudioEngine::BankEvent event{Id(e), Text(e, "Name"), AudioEngine::kInfiniteDuration, Text(e, "Bus"),
                                     AudioEngine::EventAction::Play};
        // Only a "OneShot" event needs "DurationMax"; the others keep the infinite duration.
        if (Text(e, "DurationType") == "OneShot") event.duration = Number(e, "DurationMax");
        // An event without "Action" stays a Play event, while an unknown action fails the whole
        // file.
        if (e.contains("Action")) {
          auto action = BankFile::ActionFromName(Text(e, "Action"));
          if (!action) throw std::runtime_error("event " + event.name + ": unknown action " + e["Action"].dump());
          event.action = *action;
        }
        bank.events.push_back(std::move(event));
      }
      bank.switchGroups = Groups(b, "SwitchGroups", "Switches");
      bank.stateGroups = Groups(b, "StateGroups", "States");
      for (const json& p : List(b, "GameParameters")) bank.gameParameters.push_back({Id(p), Text(p, "Name"), Text(p, "Bus")});
      if (!files.emplace(file, bank.Write()).second) throw std::runtime_error("bank " + bank.name + " listed twice");
    }
    return files;
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace Halvorn::Pack
