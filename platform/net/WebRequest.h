#pragma once
// The engine's web request, over libcurl: one GET of a URL with request headers and a time-out,
// its body written to a file, its status code reported. Transfers run on one download worker
// thread (curl's multi interface, so many run at once); the completion is called on that thread.
//
// HTTPS certificates and host names are always verified, against the system's certificate
// authorities or the bundle set with SetCaBundle (tests use an authority of their own). Redirects
// are followed, to http and https only; a redirect from https to http is refused (a connection
// error). A refused certificate ends as a connection error with `certificateError` set.
//
// Downloads (a download file or a body sink): only 200, or 206 whose Content-Range starts at the
// offset asked for with SetRange, is the file's content; any other answer (204, 304, a redirect
// without a location, a 206 elsewhere, every error) writes nothing and ends as a protocol error, so
// an error page never lands in the file and a partial file is never appended at the wrong place.
// With `append`, a 206 is appended to the file (which must hold exactly the offset's bytes);
// otherwise, and for a 200, the answer replaces the file's content. The file is opened without following a link: a link at its name fails the transfer.
// SetMaxBytes bounds the bytes one transfer may write.
//
// Without a download file the body of every answer (error pages included) is kept in memory, up to
// MaxBodyBytes; a longer one fails as a data-processing error.
//
// Threads: configure and Send on one thread; Abort from any thread; the completion runs on the
// worker thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

namespace detail {
struct Transfer;
}

class WebRequest {
 public:
  enum class Result : int32_t { InProgress = 0, Success = 1, ConnectionError = 2, ProtocolError = 3, DataProcessingError = 4 };

  struct Outcome {
    Result result = Result::InProgress;
    long responseCode = 0;    // 0 when no answer came
    bool timedOut = false;    // the time-out ended the transfer
    bool aborted = false;     // Abort ended it
    bool certificateError = false;  // the peer's certificate or host name was refused
    bool tooLong = false;     // the body passed the bound of SetMaxBytes (or MaxBodyBytes)
    uint64_t bytesWritten = 0;  // body bytes written to the file by this transfer
    std::string error;        // what went wrong, empty on success
    std::string body;         // the answer's body, when no download file was set
  };
  static constexpr uint64_t MaxBodyBytes = 64ull << 20;
  using Completion = std::function<void(const Outcome&)>;

  explicit WebRequest(std::string url);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& url() const;
  void SetRequestHeader(const std::string& name, const std::string& value);
  // Seconds the whole transfer may take; 0 (the default) for no limit.
  void SetTimeout(int seconds);
  // Asks for the body from byte `from` on ("Range: bytes=<from>-"); a 206 answer must start there.
  void SetRange(uint64_t from);
  // The most bytes the content may have, the bytes before a 206's range included; a longer body
  // fails the transfer as a data-processing error once the bound is passed (what came before it
  // stays written). 0 (the default) for no bound.
  void SetMaxBytes(uint64_t bytes);
  // Gives up when fewer than `bytesPerSecond` arrive for `seconds` in a row (a stalled peer).
  void SetLowSpeedLimit(int bytesPerSecond, int seconds);
  void SetDownloadFile(std::string path, bool append);
  // Hands every body chunk of an accepted answer (above) to `sink` instead of a file or memory, on
  // the worker thread, with the answer's status and announced length (-1 when unknown); a false
  // return ends the transfer as a data-processing error.
  using BodySink = std::function<bool(long status, int64_t contentLength, const char* data, size_t size)>;
  void SetBodySink(BodySink sink);
  // Makes the request a POST of these bytes (possibly none).
  void SetPostBody(std::string body);

  // Body bytes received so far and the announced total (0 while unknown); any thread.
  uint64_t ReceivedBytes() const;
  uint64_t ExpectedBytes() const;
  // ReceivedBytes over ExpectedBytes, 0 while the total is unknown; any thread.
  float DownloadProgress() const;

  // "application/x-www-form-urlencoded" text of name/value pairs.
  static std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);

  // Starts the transfer; `onDone` runs once, on the worker thread, when it ends (also when it was
  // aborted). A request is sent once (std::logic_error otherwise).
  void Send(Completion onDone);
  // Ends the transfer as soon as the worker sees it; any thread, any time.
  void Abort();

  // The certificate authorities (a PEM file) HTTPS answers are checked against from the next
  // Send on; empty for the system's.
  static void SetCaBundle(std::string pemFile);

 private:
  std::shared_ptr<detail::Transfer> transfer_;
};

}  // namespace Engine
