#pragma once
// Application, device and screen facts as the engine reports them. The host (or a test) sets the
// paths and flags before the app starts; framework code only reads them. Main thread only.
#include <cstdint>
#include <set>
#include <string>

namespace Engine {

enum class RuntimePlatform { Android, IPhonePlayer, WindowsPlayer, WindowsEditor, OSXEditor, LinuxPlayer };
enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

struct Application {
  static inline RuntimePlatform platform = RuntimePlatform::Android;
  static inline bool isEditor = false;
  static inline bool isDebugBuild = false;   // the engine's debug-build flag
  static inline bool isPlaying = true;
  static inline std::string dataPath;               // app install folder
  static inline std::string streamingAssetsPath;    // packaged files (may be "jar:file://…!/assets")
  static inline std::string persistentDataPath;     // document folder, without a final "/"
  static inline std::string temporaryCachePath;
  static inline std::string version = "1.0.0";      // app version
  static inline std::string engineVersion = "halvorn-engine 1.0";
  static inline std::string identifier = "com.halvorn.game";
  static inline std::string systemLanguage = "English";
  static inline int targetFrameRate = -1;
  static inline NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  static inline bool isFocused = true;   // FrameDriver::SetFocus
  static inline bool isPaused = false;   // FrameDriver::SetPause
  static inline bool quitRequested = false;  // set by Quit(); the host stops after this frame
  static void Quit() { quitRequested = true; }
  // Opening a url hands it to the system (the browser, the store); here it is only remembered.
  static inline std::string lastOpenedURL;
  static inline int openedURLCount = 0;
  static void OpenURL(const std::string& url) {
    lastOpenedURL = url;
    ++openedURLCount;
  }
};

struct SystemInfo {
  static inline std::string deviceModel = "Halvorn Headless";
  static inline std::string deviceUniqueIdentifier = "00000000-0000-0000-0000-000000000000";
  static inline std::string graphicsDeviceVersion = "CPU raster 1.0";
  static inline std::string graphicsDeviceName = "CPU";
  static inline std::string operatingSystem = "Android OS 13 / API-33";
  static inline int systemMemorySize = 4096;      // MiB
  static inline int processorCount = 8;
  static inline int processorFrequency = 2000;     // MHz
  // Texture formats the graphics lack, by name ("ASTC_4x4", ...); the rest are supported.
  static inline std::set<std::string> unsupportedTextureFormats;
  static bool SupportsTextureFormat(const std::string& format) { return !unsupportedTextureFormats.count(format); }
};

struct Screen {
  static inline int width = 1080;
  static inline int height = 1920;
  static inline float dpi = 440.f;
  static constexpr int NeverSleep = -1;
  static inline int sleepTimeout = -2;  // SystemSetting
};

struct QualitySettings {
  static inline int vSyncCount = 0;
};

struct Gyroscope {
  static inline bool enabled = false;
};

}  // namespace Engine
