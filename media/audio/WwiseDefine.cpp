/*
 * Puts together the folder paths of the audio data and sorts file names into bank, stream and
 * information files. The path functions chain fixed folder names with the platform name given by
 * the caller; the release and document paths also take their roots from KResourceModule. On-demand
 * folders are lower-cased below the dynamic-resource folder, while the default ones keep their
 * case. Nothing is checked against the disk and no state is kept.
 */
#include "media/audio/WwiseDefine.h"

#include "resources/BundleConfig.h"
#include "resources/KResourceModule.h"

namespace Halvorn {

namespace {

std::string Lower(const std::string& s) { return BundleConfig::ToLower(s); }

std::string Join(std::initializer_list<std::string> parts) {
  std::string out;
  for (const std::string& p : parts) {
    // The separator depends on what is already in `out`, so leading empty parts vanish, but a
    // later empty part still adds its slash: {"a", ""} gives "a/".
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

// The extension with its dot ("" when none) contains `kind`.
bool ExtensionHas(const std::string& path, const std::string& kind) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder, so "v1.2/readme" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  // Only the last extension counts: "a.bnk" matches "bnk", "a.bnk.meta" does not.
  return path.substr(dot).find(kind) != std::string::npos;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string WwiseDefine::GetPlayformStr() { return KResourceModule::GetBuildPlatformName(); }

std::string WwiseDefine::GetWwiseSettingPath(const std::string& fileName) {
  // An empty name gets its own branch because Join would leave a trailing slash for it.
  if (fileName.empty()) return Join({WwiseBundlePath, WwiseSettingPath});
  return Join({WwiseBundlePath, WwiseSettingPath, fileName});
}

std::string WwiseDefine::GetSoundBanksInfoWorkPath() { return Join({WwiseBundlePath, WwiseInfoPath}); }
std::string WwiseDefine::GetSoundBanksInfoReleasePath() { return Join({WwiseBundlePath, WwiseInfoPath}); }
std::string WwiseDefine::GetSoundBanksInfoBuildPath() { return Join({Bundle_Path, WwiseInfoPath}); }

std::string WwiseDefine::GetSoundBanksInfoWorkPath(const std::string& p) { return Join({Res_Path, p, WwiseInfoPath}); }

std::string WwiseDefine::GetDefaultSoundBanksWorkPath(const std::string& p) {
  return Join({Res_Path, p, Soundbanks_path, Default_bank_path});
}

std::string WwiseDefine::GetDefaultSoundMediaWorkPath(const std::string& p) {
  return GetDefaultSoundBanksWorkPath(p) + "/Media";
}

std::string WwiseDefine::GetDynamicSoundBanksWorkPath(const std::string& p) {
  return Join({Res_Path, p, Soundbanks_path, Dynamic_bank_path});
}

std::string WwiseDefine::GetDefaultSoundBanksReleasePath(const std::string& p) {
  return Join({KResourceModule::BundleOutputPath(), KResourceModule::BundlesDirName(), p, Soundbanks_path, p});
}

std::string WwiseDefine::GetDynamicSoundBanksReleasePath(const std::string& p) {
  // For "Android" the end is Android/dynamicres/soundbanks/android: the platform folder keeps its
  // case, the part below dynamicres does not.
  return Join({KResourceModule::BundleOutputPath(), KResourceModule::BundlesDirName(), p, DynamicResPath,
               Lower(Soundbanks_path), Lower(p)});
}

std::string WwiseDefine::GetDefaultSoundBanksDocPath(const std::string& p) {
  // DocumentPath is put in front without a separator, so any slash between the two has to come
  // from DocumentPath itself.
  return KResourceModule::DocumentPath() + Join({KResourceModule::BundlesDirName(), p, Soundbanks_path, p});
}

std::string WwiseDefine::GetDynamicSoundBanksDocPath(const std::string& p) {
  return KResourceModule::DocumentPath() +
         Join({KResourceModule::BundlesDirName(), p, DynamicResPath, Lower(Soundbanks_path), Lower(p)});
}

std::string WwiseDefine::GetDynamicSoundBanksPath(const std::string& p) { return Join({Lower(Soundbanks_path), Lower(p)}); }

bool WwiseDefine::IsSoundBankFile(const std::string& path) { return ExtensionHas(path, Bank_Type); }
bool WwiseDefine::IsSoundBankStreamFile(const std::string& path) { return ExtensionHas(path, Stream_Type); }
bool WwiseDefine::IsSoundBanksInfoFile(const std::string& path) { return ExtensionHas(path, Info_Type); }

bool WwiseDefine::IsBaseBanks(const std::string& fileName) {
  // The prefix tests are anchored at the first character, so the folders have to come off first.
  // "x/Init.bnk" and "pre_ui.bnk" pass; "init.bnk" fails, as case matters.
  const std::string name = FileName(fileName);
  return IsSoundBankFile(name) && (StartsWith(name, InitBankName) || StartsWith(name, "pre_"));
}

bool WwiseDefine::IsExtraBanks(const std::string& fileName) {
  // Not the plain opposite of IsBaseBanks: a file that is no bank is neither base nor extra.
  return IsSoundBankFile(fileName) && !IsBaseBanks(fileName);
}

}  // namespace Halvorn
