#pragma once
// The engine's persistent key-value preference store, backed by one SQLite file with one table of
// typed values. Every set is committed at once, so it survives a crash. Main thread only.
#include <string>

namespace Engine {

class PlayerPrefs {
 public:
  // Opens (creating) the store at `path`; closes any store open before. Without an Open the store
  // lives in memory only. A damaged store (not a store, or a folder at the path) is moved aside to
  // "<path>.damaged" (logged as an error) and a fresh one is created.
  static bool Open(const std::string& path);
  // What went wrong in the last Open (a damaged store moved aside, or none could be opened); empty
  // when nothing did.
  static std::string LastOpenProblem();
  static void Close();

  static void SetString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float defaultValue = 0.f);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();  // nothing to do: sets are committed already
};

}  // namespace Engine
