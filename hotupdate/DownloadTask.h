#pragma once
// One file of a download batch: a GET of its URL into a temporary file beside its target, moved
// into place only once its MD5 matches. Every transfer has an overall time-out and a low-speed
// limit, so a stalled peer ends it. Two live requests never write the same temporary file: a task
// whose file is still held by another (one being aborted) waits until that one has let go, so the
// stable name still lets a later request resume. Used once; main thread (the transfer itself runs
// on the web request's worker).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hotupdate/FileVersion.h"
#include "platform/engine/Task.h"

namespace Engine {
class WebRequest;
}

namespace Halvorn {

class DownloadTask {
 public:
  // Limits of every transfer: seconds for the whole file, and the slowest rate (bytes per second)
  // tolerated for LowSpeedTime seconds in a row.
  static inline int32_t TimeoutSeconds = 600;
  static inline int32_t LowSpeedLimit = 1;
  static inline int32_t LowSpeedTime = 20;

  DownloadTask() = default;
  DownloadTask(FileVersion file, std::string writeTo) : RemoteFile(std::move(file)), WriteTo(std::move(writeTo)) {}

  // Runs the transfer; `onProgress` gets each byte increment as counted for progress (all of them
  // add up to the file's size by the end, whatever the outcome).
  Engine::Task<void> Start(std::function<void(int64_t)> onProgress);
  // Ends the task as soon as it can: a running transfer is aborted, one not begun never starts.
  void Abort();

  // Writes the bytes (through a temporary file) and checks them; false (logged) on a mismatch.
  static bool WriteFile(const std::string& path, const std::string& bytes, const std::string& md5);
  // Whether the file exists with that MD5; else logs "Write file failed: {0}, file not found" or
  // "..., md5 not match" at error level.
  static bool CheckFile(const std::string& path, const std::string& md5);

  FileVersion RemoteFile;
  std::string WriteTo;
  int64_t DownloadedSize = 0;
  bool Success = false;
  std::string Error;
  bool Aborted = false;

 private:
  std::shared_ptr<Engine::WebRequest> request_;
};

}  // namespace Halvorn
