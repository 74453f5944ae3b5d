#pragma once
// The bank file: what one soundbank holds, in a small format of our own. A file is the line
// "HALVORN-BANK 1" followed by a JSON object:
//   {"name": text,
//    "events": [{"id", "name", "duration" (seconds; -1: plays until stopped), "bus",
//                "action": "Play" | "MuteBus" | "UnmuteBus" | "PauseAll" | "ResumeAll"}],
//    "switchGroups": [{"id", "name", "switches": [{"id", "name"}]}],
//    "stateGroups": [{"id", "name", "states": [{"id", "name"}]}],
//    "gameParameters": [{"id", "name", "bus" (its value is that bus's volume; optional)}]}
// halvorn-pack writes it from a sound project's soundbank information; the engine reads it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/AudioTypes.h"

namespace AudioEngine {

enum class EventAction { Play, MuteBus, UnmuteBus, PauseAll, ResumeAll };

struct BankEvent {
  UniqueID id = 0;
  std::string name;
  float duration = kInfiniteDuration;
  std::string bus;
  EventAction action = EventAction::Play;
};

struct BankItem {
  UniqueID id = 0;
  std::string name;
};

struct BankGroup {
  UniqueID id = 0;
  std::string name;
  std::vector<BankItem> members;  // switches or states
};

struct BankParameter {
  UniqueID id = 0;
  std::string name;
  std::string bus;
};

struct BankFile {
  static constexpr const char* kMagic = "HALVORN-BANK 1\n";
  // Larger files are refused before they are read.
  static constexpr size_t kMaxSize = 4u << 20;

  std::string name;
  std::vector<BankEvent> events;
  std::vector<BankGroup> switchGroups;
  std::vector<BankGroup> stateGroups;
  std::vector<BankParameter> gameParameters;

  std::string Write() const;
  // None, with the reason in `error`, when the bytes are not a bank file.
  static std::optional<BankFile> Read(const std::string& bytes, std::string& error);

  static const char* ActionName(EventAction action);
  static std::optional<EventAction> ActionFromName(const std::string& name);
};

}  // namespace AudioEngine
