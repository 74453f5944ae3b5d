/*
 * Runs HTTP requests in the background on a single worker thread that drives curl's multi
 * interface. A request gathers its settings in a shared Transfer, and Send queues that under a
 * lock and wakes the worker. The worker starts it, receives the body through OnBody, turns the end
 * state into an Outcome and calls the completion on its own thread. The body goes to a sink, a
 * file or memory, chosen once the status is known. Settings must be made before Send, since the
 * worker then reads them without a lock; progress counters and the abort flag are atomic because
 * they cross threads.
 */
#include "platform/net/WebRequest.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/engine/EngineLog.h"

namespace Engine {

namespace detail {

// One transfer. Configured on the sending thread, handed to the worker by Send (under the
// worker's lock), then touched only by the worker, except `abort`.
struct Transfer {
  std::string url;
  std::vector<std::string> headers;
  int timeoutSeconds = 0;
  // Used to check the answer and find the body's place in the content; the Range header itself is
  // put into `headers` by SetRange.
  std::optional<uint64_t> rangeFrom;
  // 0 sets no bound. A body kept in memory is held to WebRequest::MaxBodyBytes as well.
  uint64_t maxBytes = 0;
  std::string path;  // empty: the body is kept in memory
  // Takes effect for a 206 answer; a 200 carries the whole content, so the file is truncated even
  // when this is set.
  bool append = false;
  bool post = false;
  std::string postBody;
  int lowSpeedBytes = 0;
  int lowSpeedSeconds = 0;
  std::atomic<uint64_t> received{0};
  // Taken from the Content-Length at the first body byte; stays 0 while the length is unknown. For
  // a 206 it is the length of the part, not of the whole content.
  std::atomic<uint64_t> expected{0};
  std::string memory;
  WebRequest::BodySink sink;
  std::string caBundle;
  WebRequest::Completion onDone;
  std::atomic<bool> sent{false};
  std::atomic<bool> abort{false};

  // The worker's part.
  CURL* easy = nullptr;
  // curl keeps a pointer to this list without copying it, so it has to live until the transfer is
  // over.
  curl_slist* headerList = nullptr;
  int fd = -1;
  bool decided = false;  // whether the body is written, known at its first byte
  bool discard = false;
  std::string refusal;  // why a download does not take the answer, "" when it does
  bool fileFailed = false;
  std::string fileError;
  uint64_t base = 0;  // the bytes before the body in the content: the range's offset for a 206
  uint64_t passedBound = 0;  // the bound on the body that the answer passed, 0 while none
  uint64_t written = 0;
  char errorText[CURL_ERROR_SIZE] = {};

  ~Transfer() { Close(); }
  // Resets each handle after releasing it, so the destructor can run this again after Complete or
  // the worker's shutdown already did.
  void Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (headerList) curl_slist_free_all(headerList);
    headerList = nullptr;
    if (easy) curl_easy_cleanup(easy);
    easy = nullptr;
  }
};

}  // namespace detail

namespace {

using detail::Transfer;

// A function-local static is built at its first use, so SetCaBundle also works when called during
// another file's static initialization.
std::mutex& CaMutex() {
  static std::mutex m;
  return m;
}
std::string& CaBundle() {
  static std::string path;
  return path;
}

bool IsDownload(const Transfer& t) { return !t.path.empty() || static_cast<bool>(t.sink); }

// Why a download may not take this answer as its content; "" when it may: 200, or 206 starting
// at the offset asked for.
std::string Refusal(Transfer& t, long code) {
  // Without a range the offset is 0, so a 206 nobody asked for is still accepted if it starts at
  // byte 0.
  const uint64_t from = t.rangeFrom.value_or(0);
  if (code == 200) return "";
  if (code == 206) {
    curl_header* header = nullptr;
    if (curl_easy_header(t.easy, "Content-Range", 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header)
      return "HTTP 206 without a Content-Range";
    const std::string_view value(header->value);
    uint64_t start = 0;
    // For "bytes 500-999/1000" the first digit is at index 6 and from_chars stops at the dash,
    // giving start 500. That is accepted after SetRange(500) and refused for another offset, since
    // the bytes would land in the wrong place.
    const size_t digits = value.find_first_of("0123456789");
    const bool parsed = value.starts_with("bytes ") && digits != std::string_view::npos &&
                        std::from_chars(value.data() + digits, value.data() + value.size(), start).ec == std::errc();
    if (!parsed) return "HTTP 206 with the Content-Range \"" + std::string(value) + "\"";
    if (start != from)
      return "HTTP 206 from byte " + std::to_string(start) + ", asked for byte " + std::to_string(from);
    return "";
  }
  if (code >= 300 && code < 400) return "HTTP " + std::to_string(code) + " (a redirect without a location)";
  return "HTTP " + std::to_string(code);
}

// Opens the download file without following a link: a 206 to an appending download continues it
// (it must hold exactly the bytes before the range); any other accepted answer replaces its content.
void OpenFile(Transfer& t, long code) {
  std::error_code ec;
  const auto parent = std::filesystem::path(t.path).parent_path();
  // An error here is not reported by itself: if the directory is still missing, the open below
  // fails and gives the reason.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  const uint64_t from = t.rangeFrom.value_or(0);
  const bool append = t.append && code == 206;
  // O_NONBLOCK keeps the open from waiting on something like a FIFO without a reader, which would
  // stall all transfers on this thread. O_CLOEXEC keeps the descriptor out of programs the process
  // starts.
  t.fd = ::open(t.path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0644);
  if (t.fd < 0) {
    t.fileFailed = true;
    t.fileError = "cannot write " + t.path + ": " + std::strerror(errno);
    return;
  }
  struct stat st {};
  // Checked on the open descriptor, so it describes the very file that will be written. With a
  // range from 500, a file of 499 bytes would get a gap and one of 501 a duplicated byte; both are
  // turned down before anything is appended.
  if (::fstat(t.fd, &st) != 0 || !S_ISREG(st.st_mode) || (append && static_cast<uint64_t>(st.st_size) != from)) {
    t.fileFailed = true;
    t.fileError = "cannot write " + t.path + ": it is no longer the partial file the range continues";
    ::close(t.fd);
    t.fd = -1;
  }
}

// Decides what becomes of the body as the answer's status says, at its first byte (or at the end
// of an answer without body).
void Decide(Transfer& t) {
  t.decided = true;
  long code = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
  curl_off_t length = -1;
  curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length > 0) t.expected = static_cast<uint64_t>(length);
  if (!IsDownload(t)) return;  // kept in memory, whatever the status
  t.refusal = Refusal(t, code);
  if (!t.refusal.empty()) {
    t.discard = true;
    return;
  }
  // Stays 0 when the file is not continued, so the size bound then counts the bytes of this body
  // alone.
  if (t.append && code == 206) t.base = t.rangeFrom.value_or(0);
  if (!t.sink) OpenFile(t, code);
}

// write may take fewer bytes than given, so this loops over the rest and retries after a signal.
// On false, errno still tells the caller why.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// curl calls this on the worker thread for each piece of the body. Returning anything but the byte
// count makes curl end the transfer, and the fields set beforehand let OutcomeOf tell the real
// cause.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  if (!t.decided) Decide(t);
  t.received += bytes;
  // A refused answer is read to its end but not stored, so an error page never reaches the file or
  // the sink.
  if (t.discard) return bytes;
  // Tested before the piece is stored, so the content never grows past the bound. Continuing from
  // byte 600 with a bound of 1000 and 300 bytes written, 100 more still fit (600 + 300 + 100 =
  // 1000), while 101 end the transfer.
  if (t.maxBytes > 0 && t.base + t.written + bytes > t.maxBytes) {
    t.passedBound = t.maxBytes;
    return 0;  // curl ends the transfer with a write error
  }
  // The sink comes before the file: when both are set, Decide opens no file. Each call also gets
  // the status and the announced length, which is -1 when unknown.
  if (t.sink) {
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (!t.sink(code, static_cast<int64_t>(length), data, bytes)) {
      t.fileFailed = true;
      t.fileError = "the body was refused";
      return 0;
    }
    t.written += bytes;
    return bytes;
  }
  if (t.path.empty()) {
    if (t.memory.size() + bytes > WebRequest::MaxBodyBytes) {
      t.passedBound = WebRequest::MaxBodyBytes;
      return 0;
    }
    t.memory.append(data, bytes);
    t.written += bytes;
    return bytes;
  }
  if (t.fd < 0 || !WriteAll(t.fd, data, bytes)) {
    // When OpenFile already failed, its message is kept; errno no longer belongs to that failure.
    if (!t.fileFailed) t.fileError = "cannot write " + t.path + ": " + std::strerror(errno);
    t.fileFailed = true;
    return 0;  // curl ends the transfer with a write error
  }
  t.written += bytes;
  return bytes;
}

bool IsCertificateError(CURLcode code) {
  return code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_ISSUER_ERROR ||
         code == CURLE_SSL_INVALIDCERTSTATUS || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH;
}

bool IsHttps(const std::string& url) {
  return url.size() > 6 && std::equal(url.begin(), url.begin() + 6, "https:", [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

// The order of the checks decides which cause is reported: abort, refused answer, passed bound or
// file failure, then curl's own code. curl would report a stop by OnBody as a mere write error.
// Body and byte count are filled in on failure too. Must run before Transfer::Close, as it queries
// the easy handle.
WebRequest::Outcome OutcomeOf(Transfer& t, CURLcode code) {
  WebRequest::Outcome o;
  // The handle is null when the transfer was aborted before its start or curl could not create
  // one.
  if (t.easy) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &o.responseCode);
  o.bytesWritten = t.written;
  o.body = std::move(t.memory);
  if (t.abort) {
    o.aborted = true;
    o.result = WebRequest::Result::ConnectionError;
    o.error = "aborted";
    return o;
  }
  // Without a body OnBody is never called. A 200 with no content must still create or empty the
  // file, and a 404 must still be refused.
  if (code == CURLE_OK && !t.decided) Decide(t);  // an empty body still decides the file's content
  if (!t.refusal.empty()) {
    o.result = WebRequest::Result::ProtocolError;
    o.error = t.refusal;
    return o;
  }
  if (t.passedBound > 0 || t.fileFailed) {
    o.result = WebRequest::Result::DataProcessingError;
    o.tooLong = t.passedBound > 0;
    o.error = t.passedBound > 0 ? "answer longer than the allowed " + std::to_string(t.passedBound) + " bytes" : t.fileError;
    return o;
  }
  if (code == CURLE_OK) {
    // Reached by downloads with an accepted status and by bodies kept in memory; for the latter a
    // 404 is a ProtocolError with the body still in the outcome.
    o.result = o.responseCode >= 400 ? WebRequest::Result::ProtocolError : WebRequest::Result::Success;
    if (o.responseCode >= 400) o.error = "HTTP " + std::to_string(o.responseCode);
    return o;
  }
  // Covers both the total timeout and the low speed limit, as curl reports the same code for them.
  o.timedOut = code == CURLE_OPERATION_TIMEDOUT;
  o.certificateError = IsCertificateError(code);
  o.result = code == CURLE_WRITE_ERROR ? WebRequest::Result::DataProcessingError : WebRequest::Result::ConnectionError;
  o.error = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
  // The last status being a redirect shows that the refused scheme came from its location and not
  // from the request's own URL.
  if (code == CURLE_UNSUPPORTED_PROTOCOL && IsHttps(t.url) && o.responseCode >= 300 && o.responseCode < 400)
    o.error = "a redirect from https to another scheme was refused: " + o.error;
  return o;
}

// Closes first, so the completion finds the file closed. Moving the callback out of the transfer
// breaks the ownership cycle when the callback itself holds the request. Exceptions stop here
// because one leaving the worker's thread function would terminate the process.
void Complete(Transfer& t, const WebRequest::Outcome& outcome) {
  t.Close();
  auto done = std::move(t.onDone);
  if (!done) return;
  try {
    done(outcome);
  } catch (const std::exception& e) {
    EngineLog::LogError(std::string("WebRequest: the completion of ") + t.url + " failed: " + e.what());
  } catch (...) {
    EngineLog::LogError("WebRequest: the completion of " + t.url + " failed");
  }
}

// The one download worker: a thread driving curl's multi interface.
class Worker {
 public:
  static Worker& Get() {
    static Worker worker;
    return worker;
  }

  void Add(std::shared_ptr<Transfer> transfer) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      incoming_.push_back(std::move(transfer));
    }
    // Called after the lock is released, so the woken worker does not run straight into a held
    // mutex.
    Wake();
  }
  // curl_multi_wakeup is the one multi call allowed from another thread. A wakeup sent before the
  // worker polls makes that next poll return at once, so none is lost.
  void Wake() { curl_multi_wakeup(multi_); }

 private:
  Worker() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    // Started last, because Run uses the multi handle right away.
    thread_ = std::thread([this] { Run(); });
  }
  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    Wake();
    // After the join no other thread touches active_ or the multi handle, so the cleanup below
    // needs no lock for them.
    thread_.join();
    // Whatever still runs at process end is dropped without its completion. The task awaiting
    // such a transfer can no longer be resumed, and it holds the transfer as the transfer holds
    // it: both are kept as they are (their curl handles closed) rather than left for the leak
    // check to find unreachable.
    static auto* abandoned = new std::vector<std::shared_ptr<Transfer>>();
    for (auto& [easy, t] : active_) {
      curl_multi_remove_handle(multi_, easy);
      t->Close();
      abandoned->push_back(std::move(t));
    }
    for (auto& t : incoming_) abandoned->push_back(std::move(t));
    active_.clear();
    incoming_.clear();
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
  }

  // Sets up the curl handle on the worker thread. curl keeps raw pointers to the post body, the
  // header list, the error buffer and the Transfer, so the Transfer must stay at its address until
  // the handle is closed; the shared_ptr sees to that. On false the caller completes the transfer,
  // which releases what was created.
  bool Start(Transfer& t) {
    t.easy = curl_easy_init();
    if (!t.easy) return false;
    curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
    // Keeps curl from using signals for its timeouts, which is unsuitable in a process with
    // several threads.
    curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Once secure, a transfer stays secure: no redirect from https down to http.
    curl_easy_setopt(t.easy, CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(t.url) ? "https" : "http,https");
    curl_easy_setopt(t.easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(t.easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(t.easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(t.easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!t.caBundle.empty()) curl_easy_setopt(t.easy, CURLOPT_CAINFO, t.caBundle.c_str());
    // Limits the whole transfer including the body, so a large download may prefer the low speed
    // limit. Without a positive value there is no total limit.
    if (t.timeoutSeconds > 0) curl_easy_setopt(t.easy, CURLOPT_TIMEOUT, static_cast<long>(t.timeoutSeconds));
    if (t.lowSpeedBytes > 0 && t.lowSpeedSeconds > 0) {
      curl_easy_setopt(t.easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(t.lowSpeedBytes));
      curl_easy_setopt(t.easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(t.lowSpeedSeconds));
    }
    if (t.post) {
      curl_easy_setopt(t.easy, CURLOPT_POST, 1L);
      curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, t.postBody.data());
      // The explicit size lets the body hold zero bytes; otherwise curl would measure it as a C
      // string.
      curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postBody.size()));
    }
    for (const auto& h : t.headers) t.headerList = curl_slist_append(t.headerList, h.c_str());
    if (t.headerList) curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headerList);
    curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(t.easy, CURLOPT_ERRORBUFFER, t.errorText);
    return curl_multi_add_handle(multi_, t.easy) == CURLM_OK;
  }

  void Finish(CURL* easy, CURLcode code) {
    auto it = active_.find(easy);
    if (it == active_.end()) return;
    // This local reference keeps the transfer alive after the erase. The handle must leave the
    // multi handle before Complete cleans it up.
    auto transfer = std::move(it->second);
    active_.erase(it);
    curl_multi_remove_handle(multi_, easy);
    Complete(*transfer, OutcomeOf(*transfer, code));
  }

  // Each round takes in new transfers, ends aborted ones, lets curl work, completes finished ones
  // and then sleeps. The mutex is held just for the swap, so a completion or sink may call Send
  // without a deadlock.
  void Run() {
    while (true) {
      std::vector<std::shared_ptr<Transfer>> added;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_) return;
        added.swap(incoming_);
      }
      for (auto& t : added) {
        if (t->abort || !Start(*t)) {
          // Nothing is in active_ yet, so Finish cannot be used here. If the transfer was aborted,
          // OutcomeOf reports that and ignores the code.
          Complete(*t, OutcomeOf(*t, CURLE_FAILED_INIT));
          continue;
        }
        active_.emplace(t->easy, std::move(t));
      }
      // Collected first because Finish erases from active_, which would invalidate the iterator of
      // a loop over it.
      std::vector<CURL*> aborted;
      for (const auto& [easy, t] : active_)
        if (t->abort) aborted.push_back(easy);
      for (CURL* easy : aborted) Finish(easy, CURLE_ABORTED_BY_CALLBACK);

      int running = 0;
      curl_multi_perform(multi_, &running);
      int left = 0;
      // The handle and result are passed by value, as the message is no longer valid once Finish
      // removes the handle.
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left))
        if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result);
      // Sleeps until a socket is ready, a curl timer is due or Wake is called, at most one second.
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  std::mutex mutex_;
  std::vector<std::shared_ptr<Transfer>> incoming_;
  bool stop_ = false;
  CURLM* multi_ = nullptr;
  std::map<CURL*, std::shared_ptr<Transfer>> active_;  // the worker's own
  std::thread thread_;
};

}  // namespace

// The transfer is shared with the worker, so the request object may be destroyed while the
// transfer runs; that does not abort it.
WebRequest::WebRequest(std::string url) : transfer_(std::make_shared<Transfer>()) { transfer_->url = std::move(url); }

WebRequest::~WebRequest() = default;

const std::string& WebRequest::url() const { return transfer_->url; }

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
  transfer_->headers.push_back(name + ": " + value);
}

void WebRequest::SetTimeout(int seconds) { transfer_->timeoutSeconds = seconds; }

// Asks for everything from this offset on: 500 gives "bytes=500-". To continue a partial file,
// pass its size here and set `append` in SetDownloadFile.
void WebRequest::SetRange(uint64_t from) {
  transfer_->rangeFrom = from;
  SetRequestHeader("Range", "bytes=" + std::to_string(from) + "-");
}

void WebRequest::SetMaxBytes(uint64_t bytes) { transfer_->maxBytes = bytes; }

void WebRequest::SetDownloadFile(std::string path, bool append) {
  transfer_->path = std::move(path);
  transfer_->append = append;
}

// Both values must be positive to take effect. A transfer slower than this for that many seconds
// ends as timed out.
void WebRequest::SetLowSpeedLimit(int bytesPerSecond, int seconds) {
  transfer_->lowSpeedBytes = bytesPerSecond;
  transfer_->lowSpeedSeconds = seconds;
}

// The sink runs on the worker thread, so a slow one holds up the other transfers. Returning false
// ends the transfer with a DataProcessingError.
void WebRequest::SetBodySink(BodySink sink) { transfer_->sink = std::move(sink); }

void WebRequest::SetPostBody(std::string body) {
  transfer_->post = true;
  transfer_->postBody = std::move(body);
}

uint64_t WebRequest::ReceivedBytes() const { return transfer_->received; }
uint64_t WebRequest::ExpectedBytes() const { return transfer_->expected; }

float WebRequest::DownloadProgress() const {
  const uint64_t total = transfer_->expected;
  // The length is unknown, or no body byte has arrived yet; this also avoids dividing by zero.
  // With 50 of 200 bytes the result is 0.25.
  if (total == 0) return 0.f;
  const uint64_t got = transfer_->received;
  return got >= total ? 1.f : static_cast<float>(static_cast<double>(got) / static_cast<double>(total));
}

// Encodes as an HTML form does: the value "a b&c" becomes "a+b%26c", as '&' is 0x26 and its two
// halves index the digits 2 and 6. The characters are read as unsigned, which keeps both indexes
// within 0 to 15.
std::string WebRequest::FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
  auto escape = [](const std::string& text) {
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : text) {
      if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') out += static_cast<char>(c);
      else if (c == ' ') out += '+';
      else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
    return out;
  };
  std::string body;
  for (const auto& [name, value] : fields) {
    // Each pair adds at least "=", so the body is empty only before the first one, even if names
    // are empty.
    if (!body.empty()) body += '&';
    body += escape(name) + "=" + escape(value);
  }
  return body;
}

// A request can be sent once; a second call throws before changing anything. The certificate
// bundle is copied now, so a later SetCaBundle affects later sends alone.
void WebRequest::Send(Completion onDone) {
  if (transfer_->sent) throw std::logic_error("WebRequest: " + transfer_->url + " was already sent");
  transfer_->onDone = std::move(onDone);
  {
    std::lock_guard<std::mutex> lock(CaMutex());
    transfer_->caBundle = CaBundle();
  }
  transfer_->sent = true;
  Worker::Get().Add(transfer_);
}

void WebRequest::Abort() {
  // The flag is set before the wakeup so the woken worker sees it. The completion still runs, on
  // the worker, with `aborted` set. Aborting before Send makes the worker complete the transfer
  // without starting it; after completion it has no effect.
  transfer_->abort = true;
  if (transfer_->sent) Worker::Get().Wake();
}

void WebRequest::SetCaBundle(std::string pemFile) {
  std::lock_guard<std::mutex> lock(CaMutex());
  CaBundle() = std::move(pemFile);
}

}  // namespace Engine
