// Lua surface of GateConfig and HostConfig (Halvorn.GateConfig, Halvorn.HostConfig). JSON nodes
// reach Lua as JSON texts (CJson decodes them); each TryGet returns its flag and its out value.
#include "hotupdate/GateConfig.h"
#include "hotupdate/HostConfig.h"
#include "hotupdate/HotUpdateLua.h"
#include "platform/engine/BoundedJson.h"
#include "platform/lua/Class.h"

namespace Halvorn {

namespace {

using Text = std::optional<std::string>;

// A null node becomes an absent text instead of the text "null". A string node keeps its JSON
// quotes, because the result is meant to be decoded as JSON.
Text Dump(const nlohmann::json& node) { return node.is_null() ? Text() : Text(node.dump()); }

}  // namespace

// Registers three classes in one call. Functions with plain arguments and results are bound
// directly; lambdas stand in where C++ has an overload, an out parameter or a JSON node. That is
// why UseNextHost takes an optional flag: it covers both overloads, and a missing flag counts as
// false.
void RegisterGateConfigLua() {
  using G = GateConfig;
  // Stage and useBackup are bound to the statics themselves, so reading Stage loads nothing and
  // gives "Develop" before the first query; GetStage loads first.
  Lua::Class<GateConfig>("Halvorn.GateConfig")
      .Constructor<>()
      .StaticField("Stage", &G::Stage)
      .StaticField("useBackup", &G::useBackup)
      .StaticProperty("ins", [] { return G::ins ? Dump(*G::ins) : Text(); },
                      [](Text text) {
                        // With ins empty, the next query that needs the configuration reads both
                        // packaged files again.
                        if (!text) return G::ins.reset();
                        // A text that does not parse throws before the assignment, so the former
                        // document stays. Setting a document here also keeps the stage file from
                        // being read, so Stage remains as it was.
                        G::ins = Engine::BoundedJson::ParseOrThrow(*text);
                      })
      .StaticMethod("LoadFromJson", [] { return G::LoadFromJson().dump(); })
      .StaticMethod("Config", [] { return Dump(G::Config()); })
      .StaticMethod("RawGet", &G::RawGet)
      .StaticMethod("GetValue", &G::GetValue)
      .StaticMethod("Hosts", &G::Hosts)
      .StaticMethod("GateUrl", &G::GateUrl)
      .StaticMethod("GateHost", &G::GateHost)
      .StaticMethod("DefaultGateHost", &G::DefaultGateHost)
      .StaticMethod("GetBackupHost", &G::GetBackupHost)
      .StaticMethod("UseNextHost", [](std::optional<bool> force) { G::UseNextHost(force.value_or(false)); })
      .StaticMethod("UseNextCDN", &G::UseNextCDN)
      .StaticMethod("HotUpdateUrl", &G::HotUpdateUrl)
      .StaticMethod("WhiteHotupdateUrl", &G::WhiteHotupdateUrl)
      .StaticMethod("GetStage", &G::GetStage)
      .StaticMethod("IsDev", &G::IsDev)
      .StaticMethod("IsProduction", &G::IsProduction)
      .StaticMethod("IsPreRelease", &G::IsPreRelease)
      .StaticMethod("GetSpecialServerInfo", &G::GetSpecialServerInfo)
      .StaticMethod("IsUseBackup", &G::IsUseBackup)
      .StaticMethod("CleanCountryInfo", &G::CleanCountryInfo)
      .StaticMethod("GetCountry", &G::GetCountry)
      .StaticMethod("SetCountry", &G::SetCountry);

  using H = HostConfig;
  // The getters return by value and no setters are passed, so Lua works on copies of the entry's
  // fields.
  Lua::Class<HostConfigData>("Halvorn.HostConfigData")
      .Property("Tag", [](const HostConfigData& d) { return d.Tag; })
      .Property("PackageName", [](const HostConfigData& d) { return d.PackageName; })
      .Property("DeviceLangauge", [](const HostConfigData& d) { return d.DeviceLangauge; })
      .Property("Stage", [](const HostConfigData& d) { return d.Stage; })
      .Property("Host", [](const HostConfigData& d) { return d.Host; })
      .Property("Server", [](const HostConfigData& d) { return d.Server; })
      .Property("Cdn", [](const HostConfigData& d) { return d.Cdn; })
      .Property("BackupCdns", [](const HostConfigData& d) { return Dump(d.BackupCdns); })
      .Property("BackupGates", [](const HostConfigData& d) { return Dump(d.BackupGates); })
      .Method("Check", &HostConfigData::Check);
  // hostDatas is returned by value too: the container Lua receives is a copy of the static one.
  Lua::Class<HostConfig>("Halvorn.HostConfig")
      .Constructor<>()
      .StaticProperty("hostDatas", [] { return H::hostDatas; })
      .StaticMethod("GetHostConfigData", &H::GetHostConfigData)
      .StaticMethod("TryGetHost", [] { std::string v; const bool ok = H::TryGetHost(v); return std::tuple(ok, v); })
      .StaticMethod("TryGetServer", [] { std::string v; const bool ok = H::TryGetServer(v); return std::tuple(ok, v); })
      .StaticMethod("TryGetCdn", [] { std::string v; const bool ok = H::TryGetCdn(v); return std::tuple(ok, v); })
      .StaticMethod("TryGetBackupGates", [] {
        // Starts as null, so if the call leaves it untouched Lua gets an absent text beside the
        // flag.
        nlohmann::json v;
        // Kept as its own statement: as arguments of one tuple, the lookup and Dump could run in
        // either order, and Dump might see the list before it is filled.
        const bool ok = H::TryGetBackupGates(v);
        return std::tuple(ok, Dump(v));
      })
      .StaticMethod("TryGetBackupCdns", [] {
        nlohmann::json v;
        const bool ok = H::TryGetBackupCdns(v);
        return std::tuple(ok, Dump(v));
      });
}

}  // namespace Halvorn
