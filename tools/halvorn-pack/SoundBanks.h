#pragma once
// Bank files from a sound project's soundbank information (the "SoundbanksInfo.json" its build
// writes): one bank file per entry of "SoundBanks", named "<ShortName>.bnk". Besides the members
// the game reads, an event may carry "Bus" and "Action" (BankFile's actions; "Play" when absent)
// and a game parameter "Bus"; a one-shot event plays for its "DurationMax".
#include <map>
#include <optional>
#include <string>

namespace Halvorn::Pack {

// File name -> bytes; none, with the reason in `error`, when the information is malformed.
std::optional<std::map<std::string, std::string>> BankFilesFromInfo(const std::string& infoText, std::string& error);

}  // namespace Halvorn::Pack
