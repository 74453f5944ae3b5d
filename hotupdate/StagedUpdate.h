#pragma once
// How a new resource version becomes the installed one without a start ever running a mix of two
// versions. The files of the new version are gathered in the document folder's
// "HotUpdateStaging/" (downloaded, or copied from a pre-download), where the resource side never
// looks. Once every file is there, Install writes a journal (the version, its list and the staged
// names, replaced by rename) and rolls it forward: each staged file is renamed to its final name,
// then the stored list and "version.txt" are replaced by rename, last; then the journal goes.
// A start that finds a journal (the process died while rolling forward) finishes the roll before
// anything reads a resource, so the next start boots either the old version or the whole new one.
// Main thread.
#include <string>
#include <vector>

namespace Halvorn {

class StagedUpdate {
 public:
  static constexpr const char* DirName = "HotUpdateStaging";
  static constexpr const char* JournalFileName = "hotupdate_install.json";

  // Document folder + DirName + "/" and the journal's path.
  static std::string Dir();
  static std::string JournalPath();

  // Installs `version` with its list text: the staged files named by `stagedNames` move into
  // place, then the list and the version are written. Each name must be a listed one, and before
  // anything moves its file must hold its listed MD5: staged, or already installed (an earlier
  // roll moved it). A list naming the update's own files is refused. Raises std::exception
  // (logged by the caller) when a step fails; the journal then stays, and a later start or
  // install finishes the install.
  static void Install(const std::string& version, const std::string& listText,
                      const std::vector<std::string>& stagedNames);
  // Finishes an install that a killed process left; false when there was none. A journal that
  // cannot be read is dropped (nothing of it was trusted). Raises like Install.
  static bool RollForward();
  // Throws away whatever is staged and any journal.
  static void Discard();
  // Replaces a file by rename (AtomicFile), its folders created.
  static void WriteReplacing(const std::string& path, const std::string& bytes);
};

}  // namespace Halvorn
