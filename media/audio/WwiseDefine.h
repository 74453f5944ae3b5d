#pragma once
// The audio layer's names: where the middleware's settings, the soundbank information and the
// bank files are, the events, switches and game parameters the framework itself uses, and the
// numbers of the manager's rules. Stateless.
#include <cstdint>
#include <string>

namespace Halvorn {

class WwiseDefine {
 public:
  // The settings assets are named after the middleware's settings type.
  static inline const std::string SettingDefault = "AudioInitSettings";
  static inline const std::string SettingAndroid = SettingDefault + "Android";
  static inline const std::string SettingiOS = SettingDefault + "iOS";
  static inline const std::string SettingWindows = SettingDefault + "Windows";
  static inline const std::string SoundBankInfos = "SoundbanksInfo";
  static inline const std::string InitBankName = "Init";
  static inline const std::string DynamicResPath = "dynamicres";
  static inline const std::string WwiseBundlePath = "WwiseBundles";
  static inline const std::string PlatformName_Android = "Android";
  static inline const std::string PlatformName_iOS = "iOS";
  static inline const std::string Bank_Type = "bnk";
  static inline const std::string Info_Type = "json";
  static inline const std::string Stream_Type = "wem";
  static inline const std::string DT_OneShot = "OneShot";
  static inline const std::string DT_Infinite = "Infinite";

  static constexpr uint32_t NULL_ID = 0;
  // Effect priorities: the lower number wins.
  static constexpr int32_t MAX_ORDER = 0;
  static constexpr int32_t MIN_ORDER = 1000;
  static constexpr float MUSIC_REDUCE_PERCENT = 0.4f;
  static constexpr int32_t SE_REPEAT_MAX = 10;
  static constexpr float VOL_MAX = 100.f;

  static inline const std::string musicMute = "musicMute";
  static inline const std::string musicUnMute = "musicUnMute";
  static inline const std::string sfxMute = "sfxMute";
  static inline const std::string sfxUnMute = "sfxUnMute";
  static inline const std::string common_button = "ui_click_common";
  static inline const std::string default_bgm = "bgm_start";
  static inline const std::string default_bgm_group = "scene";
  static inline const std::string default_bgm_switch = "main";
  static inline const std::string pause_all = "pause_all";
  static inline const std::string resume_all = "resume_all";
  static inline const std::string sfxVolume = "sfxVolume";
  static inline const std::string musicVolume = "musicVolume";
  static inline const std::string WwiseSettingPath = "Settings";
  static inline const std::string WwiseInfoPath = "Infos";
  static inline const std::string Dynamic_bank_path = "Dynamic";
  static inline const std::string Default_bank_path = "Default";
  static inline const std::string Soundbanks_path = "SoundBanks";
  static inline const std::string Bundle_Path = "Assets/BundleResources/WwiseBundles";
  static inline const std::string Res_Path = "Assets/Wwise/WwiseResources";

  // The build platform of the resource module ("Android", "iOS", others unchanged).
  static std::string GetPlayformStr();
  // WwiseBundles/Settings/<name>; WwiseBundles/Settings for an empty name.
  static std::string GetWwiseSettingPath(const std::string& fileName);
  static std::string GetSoundBanksInfoWorkPath();
  static std::string GetSoundBanksInfoReleasePath();
  static std::string GetSoundBanksInfoBuildPath();
  static std::string GetSoundBanksInfoWorkPath(const std::string& platform);
  static std::string GetDefaultSoundBanksWorkPath(const std::string& platform);
  static std::string GetDefaultSoundMediaWorkPath(const std::string& platform);
  static std::string GetDynamicSoundBanksWorkPath(const std::string& platform);
  static std::string GetDefaultSoundBanksReleasePath(const std::string& platform);
  static std::string GetDynamicSoundBanksReleasePath(const std::string& platform);
  // Where bank files are in the document folder: downloaded with the game, and on demand.
  static std::string GetDefaultSoundBanksDocPath(const std::string& platform);
  static std::string GetDynamicSoundBanksDocPath(const std::string& platform);
  // soundbanks/<platform>, lower case: the on-demand banks below the dynamic-resource folder.
  static std::string GetDynamicSoundBanksPath(const std::string& platform);
  static bool IsSoundBankFile(const std::string& path);
  static bool IsSoundBankStreamFile(const std::string& path);
  static bool IsSoundBanksInfoFile(const std::string& path);
  // Banks every set-up needs: "Init*" and "pre_*" bank files.
  static bool IsBaseBanks(const std::string& fileName);
  static bool IsExtraBanks(const std::string& fileName);
};

}  // namespace Halvorn
