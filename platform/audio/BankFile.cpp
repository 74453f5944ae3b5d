/*
 * Turns a bank into text and back: a magic line, then a JSON object. Write builds the JSON from
 * the bank's lists. Read checks the size and the magic before it parses, then fills a fresh bank
 * that the caller gets only when every part could be read. The reading helpers throw on bad ids,
 * and the single catch in Read turns that, like the JSON library's own exceptions, into an error
 * text.
 */
#include "platform/audio/BankFile.h"

#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/engine/BoundedJson.h"

namespace AudioEngine {

namespace {

using nlohmann::json;

// One table serves both directions, so a new action needs a row here; without it ActionName would
// write the action as "Play".
constexpr std::pair<EventAction, const char*> kActions[] = {{EventAction::Play, "Play"},
                                                            {EventAction::MuteBus, "MuteBus"},
                                                            {EventAction::UnmuteBus, "UnmuteBus"},
                                                            {EventAction::PauseAll, "PauseAll"},
                                                            {EventAction::ResumeAll, "ResumeAll"}};

json GroupsJson(const std::vector<BankGroup>& groups, const char* membersKey) {
  json out = json::array();
  for (const BankGroup& g : groups) {
    json members = json::array();
    for (const BankItem& m : g.members) members.push_back({{"id", m.id}, {"name", m.name}});
    out.push_back({{"id", g.id}, {"name", g.name}, {membersKey, std::move(members)}});
  }
  return out;
}

// Takes only unsigned numbers up to 4294967295: -1, 1.5 or 4294967296 throws instead of being
// wrapped or cut to another id.
UniqueID Id(const json& j) {
  const json& id = j.at("id");
  if (!id.is_number_unsigned() || id.get<uint64_t>() > UINT32_MAX) throw std::runtime_error("bad id");
  return id.get<UniqueID>();
}

// A missing key or a value that is not text gives an empty text, so names and buses are optional
// while ids are not.
std::string Text(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<BankGroup> ReadGroups(const json& j, const char* key, const char* membersKey) {
  std::vector<BankGroup> groups;
  if (!j.contains(key)) return groups;
  for (const json& g : j.at(key)) {
    BankGroup group{Id(g), Text(g, "name"), {}};
    if (g.contains(membersKey))
      for (const json& m : g.at(membersKey)) group.members.push_back({Id(m), Text(m, "name")});
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace

const char* BankFile::ActionName(EventAction action) {
  for (auto& [a, name] : kActions)
    if (a == action) return name;
  return "Play";
}

std::optional<EventAction> BankFile::ActionFromName(const std::string& name) {
  for (auto& [a, n] : kActions)
    if (name == n) return a;
  return std::nullopt;
}

std::string BankFile::Write() const {
  json events = json::array();
  for (const BankEvent& e : this->events)
    events.push_back({{"id", e.id}, {"name", e.name}, {"duration", e.duration}, {"bus", e.bus},
                      {"action", ActionName(e.action)}});
  json params = json::array();
  for (const BankParameter& p : gameParameters) params.push_back({{"id", p.id}, {"name", p.name}, {"bus", p.bus}});
  json j = {{"name", name},
            {"events", std::move(events)},
            {"switchGroups", GroupsJson(switchGroups, "switches")},
            {"stateGroups", GroupsJson(stateGroups, "states")},
            {"gameParameters", std::move(params)}};
  return kMagic + j.dump(1) + "\n";
}

std::optional<BankFile> BankFile::Read(const std::string& bytes, std::string& error) {
  const size_t magic = std::strlen(kMagic);
  if (bytes.size() > kMaxSize) {
    error = "bank file too large";
    return std::nullopt;
  }
  // A file shorter than the magic fails here too, so the substr below starts within the bytes.
  if (bytes.compare(0, magic, kMagic) != 0) {
    error = "not a bank file";
    return std::nullopt;
  }
  try {
    const json j = Engine::BoundedJson::ParseOrThrow(std::string_view(bytes).substr(magic));
    BankFile bank;
    bank.name = Text(j, "name");
    if (j.contains("events"))
      for (const json& e : j.at("events")) {
        BankEvent ev{Id(e), Text(e, "name"), kInfiniteDuration, Text(e, "bus"), EventAction::Play};
        // Zero ends the play at the next update; any negative value plays until stopped.
        if (e.contains("duration")) ev.duration = e.at("duration").get<float>();
        if (e.contains("action")) {
          auto action = ActionFromName(Text(e, "action"));
          // One unknown action refuses the whole file, whereas a missing action means Play.
          if (!action) throw std::runtime_error("unknown action " + Text(e, "action"));
          ev.action = *action;
        }
        bank.events.push_back(std::move(ev));
      }
    bank.switchGroups = ReadGroups(j, "switchGroups", "switches");
    bank.stateGroups = ReadGroups(j, "stateGroups", "states");
    if (j.contains("gameParameters"))
      for (const json& p : j.at("gameParameters")) bank.gameParameters.push_back({Id(p), Text(p, "name"), Text(p, "bus")});
    return bank;
  } catch (const std::exception& e) {
    error = std::string("damaged bank file: ") + e.what();
    return std::nullopt;
  }
}

}  // namespace AudioEngine
