/*
 * Collects general helpers for game code: dates, number and text parsing, regular expressions,
 * MD5, scene-graph edits, formation geometry and host lookups. The unnamed namespace holds the
 * machinery, and the public methods below it are mostly thin layers over that. Text functions
 * compile a pattern, run it under shared work limits and get library failures as exceptions. Time
 * functions all rest on one count of 100-nanosecond ticks since 1970-01-01 UTC, read from a clock
 * that can be replaced. Host lookups are the one threaded part: a worker resolves the name, posts
 * the answer to the main-thread queue, and the callback runs from there.
 */
#include "core/KTool.h"

// pcre2.h needs this defined before it is included. Width 8 selects the byte-based functions,
// which is why string data can be passed to them with a plain cast.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <istream>
#include <thread>

#include "core/ProcessRandom.h"
#include "core/Util.h"
#include "platform/engine/Application.h"
#include "platform/engine/BoxCollider.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Mathf.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SphereCollider.h"

namespace Halvorn {

namespace {

using Engine::Vector2;
using Engine::Vector3;

// ---- dates ----------------------------------------------------------------------------------

using TickDuration = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
// TickDuration and these constants must describe the same tick, since the DateTime constructor
// adds values made from both.
constexpr int64_t kTicksPerMinute = 60 * DateTime::TicksPerSecond;
constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

// floor rounds towards the past, where a plain cast would round towards zero. One tick before the
// epoch (-1) therefore falls on 1969-12-31 and not on 1970-01-01.
std::chrono::sys_days DayOf(int64_t ticks) {
  return std::chrono::floor<std::chrono::days>(std::chrono::sys_time<TickDuration>(TickDuration(ticks)));
}

std::chrono::year_month_day DateOf(int64_t ticks) { return std::chrono::year_month_day(DayOf(ticks)); }

// Ticks since midnight.
int64_t TimeOfDay(int64_t ticks) {
  // Because DayOf rounds down, the result lies between 0 and kTicksPerDay - 1 for dates before
  // 1970 too; -1 tick gives the last tick of its day.
  return ticks - std::chrono::duration_cast<TickDuration>(DayOf(ticks).time_since_epoch()).count();
}

// ---- regular expressions ----------------------------------------------------------------------

struct FreeCode {
  // unique_ptr does not call its deleter for a null pointer, so this and the next two deleters
  // need no check.
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct FreeMatchData {
  void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};
struct FreeMatchContext {
  void operator()(pcre2_match_context* m) const { pcre2_match_context_free(m); }
};
using Code = std::unique_ptr<pcre2_code, FreeCode>;
using MatchData = std::unique_ptr<pcre2_match_data, FreeMatchData>;

// Serves both kinds of PCRE2 code: compile errors and the negative results of a match. A message
// longer than the buffer is cut but still ends in a zero byte.
std::string PcreMessage(int code) {
  PCRE2_UCHAR buffer[256];
  pcre2_get_error_message(code, buffer, sizeof buffer);
  return reinterpret_cast<const char*>(buffer);
}

// Unicode-aware like the platform's expressions (\d, \w take every script's digits and letters).
Code Compile(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // PCRE2_MATCH_INVALID_UTF lets a subject with ill-formed bytes be searched instead of failing
  // the call; a match just cannot span the bad bytes. The pattern itself must still be valid
  // UTF-8.
  Code code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                          PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr));
  // Every Code handed out is non-null, so callers use it unchecked. The offset in the message
  // counts bytes into the pattern, not characters.
  if (!code)
    throw std::invalid_argument("bad regular expression \"" + std::string(pattern) + "\" at " + std::to_string(offset) +
                                ": " + PcreMessage(error));
  return code;
}

// Bounds on the work one match may do: patterns come from Lua, and a pathological one must end
// with an error rather than hang the frame.
pcre2_match_context* Limits() {
  // Built once, on first use, and shared by every match that goes through Run.
  static const std::unique_ptr<pcre2_match_context, FreeMatchContext> context = [] {
    std::unique_ptr<pcre2_match_context, FreeMatchContext> c(pcre2_match_context_create(nullptr));
    pcre2_set_match_limit(c.get(), 1'000'000);
    pcre2_set_depth_limit(c.get(), 10'000);
    // 64 * 1024 kibibytes allows a match 64 MiB of heap.
    pcre2_set_heap_limit(c.get(), 64 * 1024);  // kibibytes
    return c;
  }();
  return context.get();
}

// Runs `code` on `subject` from `start`: the number of pairs set, or 0 for no match.
int Run(const Code& code, std::string_view subject, size_t start, const MatchData& data) {
  // `data` has to be created from the same pattern. With too few pairs PCRE2 returns 0 for a
  // successful match, which callers here would read as no match.
  const int rc = pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0,
                             data.get(), Limits());
  if (rc == PCRE2_ERROR_NOMATCH) return 0;
  // Reaching one of the limits arrives here too, so a runaway pattern surfaces as an exception
  // that callers must expect.
  if (rc < 0) throw std::runtime_error("regular expression match failed: " + PcreMessage(rc));
  return rc;
}

// Goes over the text once and does not look again at what it has written: replacing "//" by "/" in
// "a///b" gives "a//b".
std::string ReplaceAll(std::string text, std::string_view what, std::string_view with) {
  // An empty `what` is found at every position without moving `pos` forward, so the loop below
  // would never end.
  if (what.empty()) return text;
  std::string out;
  size_t pos = 0;
  for (size_t at; (at = text.find(what, pos)) != std::string::npos; pos = at + what.size()) {
    out.append(text, pos, at - pos);
    out += with;
  }
  out.append(text, pos);
  return out;
}

// ---- case mapping -----------------------------------------------------------------------------

// The text with its first code point mapped by `first` and the others by `rest` (ill-formed
// bytes become U+FFFD).
std::string MapCase(std::string_view s, UChar32 (*first)(UChar32), UChar32 (*rest)(UChar32)) {
  std::string out;
  out.reserve(s.size());
  int32_t i = 0;
  // ICU indexes text with int32_t, so the input has to be shorter than 2 GiB.
  const auto n = static_cast<int32_t>(s.size());
  bool isFirst = true;
  while (i < n) {
    UChar32 c;
    // U8_NEXT moves `i` past the bytes it read and sets `c` negative for an ill-formed sequence,
    // so the loop advances on bad input as well.
    U8_NEXT(s.data(), i, n, c);
    if (c < 0) c = 0xFFFD;
    // The mappings take one code point to one code point, so a letter whose capital form needs
    // two, such as "ß", stays as it is. The byte length can still change, hence the re-encoding
    // below.
    c = isFirst ? first(c) : rest(c);
    isFirst = false;
    char buf[U8_MAX_LENGTH];
    int32_t len = 0;
    U8_APPEND_UNSAFE(buf, len, c);  // c is a valid code point here
    out.append(buf, static_cast<size_t>(len));
  }
  return out;
}

// Stands in as the `rest` mapping where only the first character is to change.
UChar32 Same(UChar32 c) { return c; }

// ---- MD5 --------------------------------------------------------------------------------------

class Md5 {
 public:
  // Both a failed allocation and a library setup that refuses MD5 end in an exception, so an Md5
  // that exists is ready for Update.
  Md5() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 unavailable");
  }
  void Update(const void* data, size_t n) { EVP_DigestUpdate(ctx_.get(), data, n); }
  // Returns the 16 raw digest bytes, not text; UpperHex makes them readable. It ends the
  // computation: the context would need a new init before more data could be added.
  std::string Final() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(ctx_.get(), digest, &n);
    return std::string(reinterpret_cast<const char*>(digest), n);
  }

 private:
  struct Free {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
  };
  std::unique_ptr<EVP_MD_CTX, Free> ctx_;
};

std::string UpperHex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The unsigned type matters: as a signed char, a byte above 0x7F would shift to a negative
  // index. 0xAF yields 'A' from the high half, then 'F' from the low half.
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// ---- name lookups -----------------------------------------------------------------------------

bool IsIpAddress(const std::string& text) {
  // Sized for the 16 bytes of an IPv6 address, which also holds the 4 bytes of an IPv4 one. Only
  // the return values are of interest.
  unsigned char buf[sizeof(in6_addr)];
  return inet_pton(AF_INET, text.c_str(), buf) == 1 || inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

// The first address the system's resolver gives for host, or none.
std::optional<std::string> Resolve(const std::string& host) {
  addrinfo hints{};
  // Either address family is accepted. Naming one socket type keeps getaddrinfo from listing the
  // same address once per type.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  // getaddrinfo blocks until the resolver answers, which is why this runs on a worker thread. When
  // it fails there is no list to free.
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return std::nullopt;
  char buf[INET6_ADDRSTRLEN] = {};
  const void* addr = list->ai_family == AF_INET
                         ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr)
                         : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(list->ai_addr)->sin6_addr);
  // `addr` points into the list, so the text has to be made before freeaddrinfo.
  const bool ok = inet_ntop(list->ai_family, addr, buf, sizeof buf) != nullptr;
  freeaddrinfo(list);
  return ok ? std::optional<std::string>(buf) : std::nullopt;
}

// Lookups in flight. The workers only resolve and post the answer; callbacks stay here, on the
// main thread. The workers are joined when they are done and, at the latest, at process exit.
class Lookups {
 public:
  static Lookups& Instance() {
    Engine::MainThreadQueue::Count();  // the queue outlives the workers that post to it
    static Lookups lookups;
    return lookups;
  }

  void Start(const std::string& host, KTool::IpCallback callback) {
    // Reaps earlier workers on each new lookup so that finished threads don't pile up. `done` is
    // the last thing a worker sets, so this join waits only for the thread to wind down. A thread
    // must be joined before its object is erased, or the program terminates.
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->done->load()) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
    // The callback is filed under its id before the thread exists, so the answer finds it waiting.
    // The worker gets the id and a copy of the host, not the callback, which is therefore never
    // touched or destroyed off the main thread.
    const uint64_t id = nextId_++;
    pending_.emplace(id, std::move(callback));
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back({std::thread([id, host, done] {
                          std::optional<std::string> address = Resolve(host);
                          Engine::MainThreadQueue::Post([id, address] { Instance().Finish(id, address); });
                          done->store(true);
                        }),
                        done});
  }

  // A running getaddrinfo cannot be cancelled, so process exit waits here for the slowest lookup
  // still in flight.
  ~Lookups() {
    for (auto& w : workers_) w.thread.join();
  }

 private:
  // The flag is held through a shared pointer because the worker thread uses it too, and its
  // address must stay put when the vector grows and moves its elements.
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  // Runs from the main-thread queue. The callback is moved out and its entry erased before the
  // call, so a callback may start another lookup, which changes `pending_`, and one that throws
  // leaves no stale entry behind.
  void Finish(uint64_t id, const std::optional<std::string>& address) {
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    KTool::IpCallback callback = std::move(it->second);
    pending_.erase(it);
    callback(address);
  }

  // Main thread only; a worker touches nothing here but its own `done` flag.
  std::vector<Worker> workers_;
  // Keyed by id and not by host, so two lookups of the same host each keep their own callback.
  std::map<uint64_t, KTool::IpCallback> pending_;
  uint64_t nextId_ = 1;
};

// Offsets of a formation: the fan's angles and the row's distances share their pattern; `odd`
// gives the odd-count value for i (its own pattern for each formation).
std::vector<float> FormationOffsets(int n, float step, float (*odd)(int i, int half, float step)) {
  std::vector<float> out;
  if (n < 1) return out;
  // For an even count this is the size of each side; for an odd count it is the position of the
  // centre member, so a single member (half = 1) sits at the centre.
  const int half = (n + 1) / 2;
  for (int i = 1; i <= n; ++i) {
    if (n % 2 == 0) {
      // Even counts leave the centre free and start half a step from it. With n = 4 and step = 10,
      // half is 2 and the offsets come out as -15, -5, 15, 5: symmetric, but not in ascending
      // order, which matters to callers that pair points with members by index.
      const float v = static_cast<float>((i % half) + 1) * step;
      out.push_back(i <= half ? step / 2.f - v : v - step / 2.f);
    } else {
      out.push_back(odd(i, half, step));
    }
  }
  return out;
}

}  // namespace

// ---- DateTime ---------------------------------------------------------------------------------

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // month and day are tested as plain ints because the chrono types store them in a narrow
  // unsigned type, where 257 could pass for 1. date.ok() then rejects days the month lacks, such
  // as 31 April or 29 February outside a leap year. A second of 60 is refused.
  if (month < 1 || month > 12 || day < 1 || day > 31 || !date.ok() || year < 1 || year > 9999 || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
    throw std::out_of_range("DateTime: no such date or time");
  // The k constants are 64-bit, which keeps the products from overflowing int. Midnight on
  // 1970-01-02 gives 864,000,000,000 ticks.
  Ticks = std::chrono::duration_cast<TickDuration>(std::chrono::sys_days(date).time_since_epoch()).count() +
          hour * kTicksPerHour + minute * kTicksPerMinute + second * TicksPerSecond +
          millisecond * TicksPerMillisecond;
}

// Util::Clock, when set, replaces the system clock for every function here that asks for the
// current time, since they all come through this one.
DateTime DateTime::UtcNow() {
  const auto now = Util::Clock ? Util::Clock() : std::chrono::system_clock::now();
  return DateTime(std::chrono::duration_cast<TickDuration>(now.time_since_epoch()).count());
}

int DateTime::Year() const { return static_cast<int>(DateOf(Ticks).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(DateOf(Ticks).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(DateOf(Ticks).day())); }
// The time fields divide the ticks since midnight, not Ticks itself, so they stay non-negative for
// dates before 1970.
int DateTime::Hour() const { return static_cast<int>(TimeOfDay(Ticks) / kTicksPerHour); }
int DateTime::Minute() const { return static_cast<int>(TimeOfDay(Ticks) / kTicksPerMinute % 60); }
int DateTime::Second() const { return static_cast<int>(TimeOfDay(Ticks) / TicksPerSecond % 60); }
int DateTime::Millisecond() const { return static_cast<int>(TimeOfDay(Ticks) / TicksPerMillisecond % 1000); }

// Month comes first and the clock has 24 hours: 4 July 2021, five past nine in the morning, reads
// "07/04/2021 09:05:00". Milliseconds are dropped.
std::string DateTime::ToString() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", Month(), Day(), Year(), Hour(), Minute(), Second());
  return buf;
}

// ---- numbers and bits -------------------------------------------------------------------------

int32_t KTool::GetNearestPower2(int32_t num) {
  // Rounds the base-2 logarithm up, so the result is the next power and not the closest one: for 5
  // the logarithm is about 2.32, the exponent 3 and the result 8. Zero and negative numbers, which
  // have no logarithm, give 0.
  if (num <= 0) return 0;
  // Single precision throughout, as the game's float maths does it.
  const float exponent = std::ceil(static_cast<float>(std::log(static_cast<double>(static_cast<float>(num)))) /
                                   static_cast<float>(std::log(2.0)));
  const auto power = static_cast<float>(std::pow(2.0, static_cast<double>(exponent)));
  // 2^31 does not fit in int32_t and converting it would be undefined, so large inputs stop at
  // INT32_MAX, which is not itself a power of two.
  return power >= 2147483648.f ? INT32_MAX : static_cast<int32_t>(power);
}

// A power of two has a single bit set, and subtracting 1 flips that bit and all below it: 8 & 7 is
// 0, while 6 & 5 is 4.
bool KTool::CheckPow2(int32_t num) { return num > 0 && (num & (num - 1)) == 0; }

int32_t KTool::GetGCD(int32_t a, int32_t b) {
  int32_t s = std::min(a, b), g = std::max(a, b);
  // When the smaller number is zero or negative, the larger one is returned unchanged and no
  // division takes place.
  if (s < 1) return g;
  // Euclid's algorithm: 12 and 18 go through remainders 6 and 0, leaving 6.
  while (s != 0) {
    const int32_t r = g % s;
    g = s;
    s = r;
  }
  return g;
}

// Moves one unit towards `to` per call and stays there once it arrives, so repeated calls never
// overshoot.
int32_t KTool::IntLerp(int32_t from, int32_t to) { return from > to ? from - 1 : (from < to ? from + 1 : from); }

bool KTool::Probability(float chancePercent) { return ProcessRandom::Range(0.f, 100.f) <= chancePercent; }

// Drawing from 1 and not from 0 means a chance of 0 never succeeds.
bool KTool::Probability(uint8_t chancePercent) { return ProcessRandom::Between(1, 100) <= chancePercent; }

float KTool::GetNormalizedAngle(float _anyAngle) {
  // fmod keeps the sign of its input: -370 leaves -10, and adding 360 gives 350.
  float a = std::fmod(_anyAngle, 360.f);
  if (a < 0.f) a += 360.f;
  // A tiny negative angle lands on 360 itself once added up; and -0 is 0.
  return a >= 360.f ? 0.f : a + 0.f;
}

bool KTool::IsNumber(std::string_view str) {
  // The pattern below accepts zero digits, so an empty text has to be turned away here.
  if (str.empty()) {
    Log::Warning("传入的值为空！请检查");
    return false;
  }
  // Compiled once and reused by later calls. Signs and decimal points do not match, so "-5" and
  // "1.5" are not numbers here.
  static const Code digits = Compile("^\\d*$");
  const MatchData data(pcre2_match_data_create_from_pattern(digits.get(), nullptr));
  return Run(digits, str, 0, data) > 0;
}

std::string KTool::HumanizeNumber(int32_t number) {
  // Each unit covers the numbers strictly between its threshold and the next one up, so the
  // thresholds themselves stay plain (100000000 is not "10千万").
  if (number > 100000000) return std::to_string(number / 100000000) + "亿";
  if (number > 10000000 && number < 100000000) return std::to_string(number / 10000000) + "千万";
  if (number > 1000000 && number < 10000000) return std::to_string(number / 1000000) + "百万";
  if (number > 10000 && number < 1000000) return std::to_string(number / 10000) + "万";
  return std::to_string(number);
}

std::string KTool::NumberFormatTo3(int64_t num, const std::string& sp) {
  return CompositeFormat::ToText(FormatArg(num), "##" + sp + "###");
}

// ---- range texts ------------------------------------------------------------------------------

std::vector<std::string_view> KTool::SplitAny(std::string_view s, std::string_view separators) {
  // The parts are views into `s` and are valid only as long as its storage. Neighbouring
  // separators give empty parts, and an empty text gives one empty part, so callers can read
  // parts[0] without a check.
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Runs one step past the end so that the last part is pushed as well. The size test comes first
  // in the condition and keeps s[i] from being read there.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || separators.find(s[i]) != std::string_view::npos) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

float KTool::GetWaveRandomNumber(std::string_view waveNumberStr) {
  if (waveNumberStr.empty()) return 0.f;
  const auto parts = SplitAny(waveNumberStr, "-~");
  if (parts.size() == 1) return KEngineExtensions::ToFloat(parts[0]);
  // With more than two parts only the first two count. Each call draws anew, so the same text
  // gives varying results.
  return ProcessRandom::Range(KEngineExtensions::ToFloat(parts[0]), KEngineExtensions::ToFloat(parts[1]));
}

int32_t KTool::GetWaveRandomNumberInt(std::string_view waveNumberStr) {
  // Goes through a Lua value so that the fraction is handled by the same conversion as numbers
  // coming from scripts, not by a C++ cast.
  return ValueText::ToInt32(Lua::Value(static_cast<double>(GetWaveRandomNumber(waveNumberStr))));
}

KTool::FromToNumber KTool::ParseMinMaxNumber(std::string_view str) {
  std::vector<float> values;
  // Blank parts are skipped, so spaces around the separator do no harm: "3 ~ 7" gives 3 and 7. A
  // missing number becomes 0, so "5" gives 5 and 0, and numbers after the second are ignored.
  for (std::string_view part : SplitAny(str, "~-")) {
    part = ValueText::Trim(part);
    if (!part.empty()) values.push_back(KEngineExtensions::ToFloat(part));
  }
  return {values.size() > 0 ? values[0] : 0.f, values.size() > 1 ? values[1] : 0.f};
}

bool KTool::IsBetweenWave(std::string_view waveNumberStr, int32_t testNumber) {
  if (waveNumberStr.empty()) return false;
  const auto parts = SplitAny(waveNumberStr, "~");
  if (parts.size() == 1) return KEngineExtensions::ToInt32(parts[0]) == testNumber;
  // Both ends belong to the range: "3~5" accepts 3, 4 and 5.
  return KEngineExtensions::ToInt32(parts[0]) <= testNumber && testNumber <= KEngineExtensions::ToInt32(parts[1]);
}

bool KTool::IsContains(std::string_view numberStr, std::string_view testValue, char sp) {
  if (numberStr.empty()) return false;
  return KEngineToolExtensions::KContains(SplitAny(numberStr, std::string_view(&sp, 1)), testValue);
}

// ---- time -------------------------------------------------------------------------------------

std::string KTool::HumanizeTimeString(int32_t seconds) {
  // Units that are zero are left out altogether: 3661 seconds read "1小时1分钟1秒", 3600 just "1小时",
  // and 0 gives an empty string.
  const auto part = [](int32_t v, const char* unit) { return v == 0 ? std::string() : std::to_string(v) + unit; };
  return part(seconds / 86400, "天") + part(seconds / 3600 % 24, "小时") + part(seconds / 60 % 60, "分钟") +
         part(seconds % 60, "秒");
}

int32_t KTool::GetUtcDay() { return static_cast<int32_t>(DateTime::UtcNow().Ticks / kTicksPerDay); }

// Gives the minutes field of the elapsed time, not its total: after 90 minutes it is 30. Together
// with GetDeltaHours and GetDeltaDay it splits a span, so 1 day, 2 hours and 5 minutes give 5, 2
// and 1. An origin in the future makes the values negative or zero.
int32_t KTool::GetDeltaMinutes(DateTime origin) {
  return static_cast<int32_t>((DateTime::UtcNow().Ticks - origin.Ticks) / kTicksPerMinute % 60);
}

int32_t KTool::GetDeltaHours(DateTime origin) {
  return static_cast<int32_t>((DateTime::UtcNow().Ticks - origin.Ticks) / kTicksPerHour % 24);
}

int32_t KTool::GetDeltaDay(DateTime origin) {
  return static_cast<int32_t>((DateTime::UtcNow().Ticks - origin.Ticks) / kTicksPerDay);
}

DateTime KTool::GetDateTimeByUtcMilliseconds(int64_t utcTime, int32_t zone) {
  // The zone, in whole hours, is added to the ticks themselves, so the fields read as local time
  // there. The result no longer marks the UTC instant and should not be compared with UtcNow
  // unless the zone is 0.
  return DateTime(utcTime * DateTime::TicksPerMillisecond + int64_t{zone} * kTicksPerHour);
}

DateTime KTool::GetDateTimeByUtcSeconds(double unixTimeStamp, int32_t zone) {
  // Seconds are taken to the nearest millisecond, as the platform adds them.
  const auto ms = static_cast<int64_t>(std::llround(unixTimeStamp * 1000.0));
  return GetDateTimeByUtcMilliseconds(ms, zone);
}

double KTool::GetUtcMilliseconds() { return GetUtcMilliseconds(DateTime::UtcNow()); }

double KTool::GetUtcMilliseconds(DateTime date) {
  // Divides as doubles, so fractions of a millisecond survive.
  return static_cast<double>(date.Ticks) / static_cast<double>(DateTime::TicksPerMillisecond);
}

double KTool::GetUtcSeconds() { return GetUtcSeconds(DateTime::UtcNow()); }

double KTool::GetUtcSeconds(DateTime date) {
  return static_cast<double>(date.Ticks) / static_cast<double>(DateTime::TicksPerSecond);
}

// ---- text -------------------------------------------------------------------------------------

std::string KTool::FormatArgs(std::string_view source, const std::optional<std::vector<Lua::Value>>& args) {
  if (!args) return std::string(source);
  static const Code placeholder = Compile("\\{\\d+\\}");
  const MatchData data(pcre2_match_data_create_from_pattern(placeholder.get(), nullptr));
  // Every placeholder of the source as it came, before any replacement.
  std::vector<std::string_view> found;
  // Each found view points into `source`, which does not change, so the views stay valid while
  // `result` is rebuilt below. A placeholder has at least three characters, so `start` moves on
  // every round.
  for (size_t start = 0; start <= source.size() && Run(placeholder, source, start, data) > 0;) {
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
    found.push_back(source.substr(ov[0], ov[1] - ov[0]));
    start = ov[1];
  }
  std::string result(source);
  for (std::string_view text : found) {
    // Cuts the braces off: "{12}" leaves "12".
    const std::string_view digits = ValueText::Trim(text.substr(1, text.size() - 2));
    try {
      const int32_t index = KEngineExtensions::ToInt32(digits);
      // A placeholder without a matching argument stays in the text as written, with no log entry.
      if (index < 0 || static_cast<size_t>(index) >= args->size()) continue;
      const Lua::Value& arg = (*args)[static_cast<size_t>(index)];
      // Sent to the handler below so that a nil argument is logged like an unreadable index; the
      // placeholder stays and the remaining ones are still processed.
      if (arg.IsNil()) throw std::invalid_argument("the argument is nil");
      result = ReplaceAll(std::move(result), text, ValueText::Of(arg));
    } catch (const std::exception&) {
      Log::Error("not find argument index: \"{0}\" in array: {1}", digits, ValueText::Of(*args));
    }
  }
  return result;
}

std::optional<std::vector<std::optional<std::string>>> KTool::Match(std::string_view find, std::string_view pattern) {
  // The pattern is compiled on every call. A malformed one throws std::invalid_argument, and a
  // match that exceeds the limits throws std::runtime_error.
  const Code code = Compile(pattern);
  uint32_t groups = 0;
  pcre2_pattern_info(code.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
  // No groups in the pattern gives nullopt, whereas a pattern with groups that fails to match
  // gives a list of empty slots. Callers can tell the two apart.
  if (groups == 0) return std::nullopt;
  std::vector<std::optional<std::string>> slots(groups);
  const MatchData data(pcre2_match_data_create_from_pattern(code.get(), nullptr));
  const int pairs = Run(code, find, 0, data);
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
  // Pair 0 is the whole match, so group g has its bounds at 2g and 2g + 1 and goes to slot g - 1.
  // With (\d+)-(\w*)-(\d+) on "12--7" the first slot holds "12"; the empty second group stops the
  // loop, so the third slot stays empty although that group matched.
  for (uint32_t g = 1; g <= groups && static_cast<int>(g) < pairs; ++g) {
    if (ov[2 * g] == PCRE2_UNSET || ov[2 * g + 1] == ov[2 * g]) break;  // an empty group ends the list
    slots[g - 1] = std::string(find.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g]));
  }
  return slots;
}

// Treats the whole text as one word: "hELLO wORLD" becomes "Hello world".
std::string KTool::ToTitleCase(std::string_view word) { return MapCase(word, u_toupper, u_tolower); }

std::string KTool::ToSentenceCase(std::string_view str) {
  // Lowering the first character up front keeps a leading capital from counting as a word
  // boundary: "MyItemName" becomes "myItemName" and then "my_item_name".
  const std::string s = MapCase(str, u_tolower, Same);
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (size_t i = 0; i < s.size();) {
    // Looking at single bytes works on UTF-8 because the bytes of multi-byte characters are all
    // 0x80 or above and match neither range. Only ASCII letters therefore mark a boundary.
    if (i + 1 < s.size() && lower(s[i]) && upper(s[i + 1])) {
      out += s[i];
      out += '_';
      out += static_cast<char>(s[i + 1] - 'A' + 'a');
      i += 2;
    } else {
      out += s[i++];
    }
  }
  return out;
}

std::string KTool::FormatToAssetUrl(std::string_view filePath) {
  // Backslashes are turned first, so that a mixed pair is also reduced: "ui\/a.png" becomes
  // "ui//a.png" and then "ui/a.png".
  std::string s = ReplaceAll(ReplaceAll(std::string(filePath), "\\", "/"), "//", "/");
  s = std::string(ValueText::Trim(s));
  s = ReplaceAll(std::move(s), "///", "/");
  return std::string(ValueText::Trim(s));
}

// ---- MD5 --------------------------------------------------------------------------------------

std::string KTool::MD5_Stream(std::istream& stream) {
  Md5 md5;
  // The last, short read puts the stream in a failed state yet leaves bytes in the buffer, so the
  // loop also tests gcount(); without that the tail would be missing from the digest. Reading
  // starts at the stream's current position.
  char buffer[64 * 1024];
  while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) md5.Update(buffer, static_cast<size_t>(stream.gcount()));
  return UpperHex(md5.Final());
}

std::optional<std::string> KTool::MD5_File(const std::string& filePath) {
  try {
    std::string hex = Util::md5file(filePath);
    // The cast to unsigned char is required, as std::toupper is undefined for negative values.
    // Upper case matches the form MD5_Stream returns.
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
  } catch (const std::exception& e) {
    Log::Error("KTool.MD5_File: {0}", e.what());
    return std::nullopt;
  }
}

std::string KTool::MD5_bytes(std::string_view str) {
  // The digest covers the UTF-16 little-endian form of the text, so it differs from MD5_Stream run
  // over the same text in UTF-8. What comes back is 16 raw bytes, not hex.
  const std::string utf16 = TextEncoding::Utf8ToUtf16Le(str);
  Md5 md5;
  md5.Update(utf16.data(), utf16.size());
  return md5.Final();
}

// Takes the middle 8 of the 16 digest bytes, which makes 16 hex digits: characters 8 to 23,
// counted from 0, of the full 32-digit form.
std::string KTool::MD5_16bit(std::string_view str) { return UpperHex(MD5_bytes(str).substr(4, 8)); }

// ---- scene objects and rendering ----------------------------------------------------------------

void KTool::ResetLocalTransform(Engine::Transform& t) {
  t.SetLocalPosition(Vector3::zero);
  t.SetLocalRotation(Engine::Quaternion::identity);
  t.SetLocalScale(Vector3::one);
}

// The flags mean "keep its own": true leaves the rotation or scale alone. The position is reset in
// either case.
void KTool::ResetTransform(Engine::Transform& t, bool selfRotation, bool selfScale) {
  t.SetLocalPosition(Vector3::zero);
  if (!selfRotation) t.SetLocalEulerAngles(Vector3::zero);
  if (!selfScale) t.SetLocalScale(Vector3::one);
}

void KTool::SetChild(Engine::Transform& child, Engine::Transform& parent, bool selfRotation, bool selfScale) {
  // Parented before the reset, because the reset writes local values and those are relative to the
  // new parent.
  child.SetParent(&parent);
  ResetTransform(child, selfRotation, selfScale);
}

void KTool::CopyTransformToTarget(const Engine::Transform& sourceTrans, Engine::Transform& targetTrans) {
  targetTrans.SetLocalPosition(sourceTrans.localPosition());
  targetTrans.SetLocalRotation(sourceTrans.localRotation());
  targetTrans.SetLocalScale(sourceTrans.localScale());
}

void KTool::DestroyGameObjectChildren(Engine::GameObject& go) {
  Engine::Transform* t = go.transform();
  const bool editing = Engine::Application::isEditor && !Engine::Application::isPlaying;
  // Child 0 is taken every time, since each pass removes it from the list; counting an index up
  // would skip every other child.
  while (t->childCount() > 0) {
    Engine::GameObject* child = t->GetChild(0)->gameObject();
    if (editing) {
      // Detached first, because the child must not be touched once DestroyImmediate has run.
      child->transform()->SetParent(nullptr);
      Engine::Object::DestroyImmediate(child);
      continue;
    }
    Engine::Object::Destroy(child);
    // Detaching lowers childCount in this same pass, so the loop does not depend on when Destroy
    // takes effect.
    child->transform()->SetParent(nullptr);
    // A child the engine would not move goes at once, so the loop always ends.
    if (child->transform()->parent() == t) Engine::Object::DestroyImmediate(child);
  }
}

void KTool::SetLayer(Engine::GameObject& go, int32_t layer) {
  go.layer = layer;
  Engine::Transform* t = go.transform();
  // Calls itself for each child, so the whole subtree gets the layer, and the recursion goes as
  // deep as the hierarchy.
  for (int i = 0; i < t->childCount(); ++i) SetLayer(*t->GetChild(i)->gameObject(), layer);
}

void KTool::SetStaticRecursively(Engine::GameObject& obj) {
  // Visits the subtree level by level with a queue, starting with the object itself, so a deep
  // hierarchy costs no stack.
  std::deque<Engine::Transform*> open{obj.transform()};
  while (!open.empty()) {
    Engine::Transform* t = open.front();
    open.pop_front();
    t->gameObject()->isStatic = true;
    for (int i = 0; i < t->childCount(); ++i) open.push_back(t->GetChild(i));
  }
}

// `parent` itself is not compared, only what lies below it. Each child's subtree is searched
// before the next child, so with duplicate names a deep match under the first child wins over a
// direct second child.
Engine::Transform* KTool::DFSFindObject(Engine::Transform& parent, std::string_view name) {
  for (int i = 0; i < parent.childCount(); ++i) {
    Engine::Transform* child = parent.GetChild(i);
    if (child->gameObject()->name == name) return child;
    if (Engine::Transform* found = DFSFindObject(*child, name)) return found;
  }
  return nullptr;
}

Engine::GameObject* KTool::GetGameObject(std::string_view name, Engine::Transform& findTrans, bool isLog) {
  Engine::Transform* found = DFSFindObject(findTrans, name);
  if (!found && isLog) Log::Error("Find GemeObject Error: " + std::string(name));
  return found ? found->gameObject() : nullptr;
}

std::string KTool::GetRootPathName(const Engine::Transform& transform) {
  std::string path;
  // Starts at the object and climbs, so the names run from the object to its root: c inside b
  // inside a gives "/c/b/a".
  for (const Engine::Transform* t = &transform; t; t = t->parent()) path.append(1, '/').append(t->gameObject()->name);
  return path;
}

void KTool::AdjustCollidersCenterZ(Engine::GameObject& gameObj, float z) {
  for (auto* c : gameObj.GetComponentsInChildren<Engine::BoxCollider>()) c->center.z += c->transform()->position().z - z;
  for (auto* c : gameObj.GetComponentsInChildren<Engine::SphereCollider>())
    c->center.z += c->transform()->position().z - z;
}

void KTool::ScaleParticleSystem(Engine::GameObject& gameObj, float scale) {
  const auto systems = gameObj.GetComponentsInChildren<Engine::ParticleSystem>(true);
  if (systems.empty()) {
    // Sets the scale outright, so repeating the call changes nothing more. The branch for particle
    // systems below multiplies the current values instead, so two calls with 2 enlarge them
    // fourfold.
    gameObj.transform()->SetLocalScale({scale, scale, 1.f});
    return;
  }
  for (Engine::ParticleSystem* ps : systems) {
    ps->main.startSize *= scale;
    ps->main.startSpeed *= scale;
    ps->main.startRotation *= scale;
    ps->transform()->SetLocalScale(ps->transform()->localScale() * scale);
  }
}

void KTool::SetParticleSystemRenderQueue(Engine::Transform& parent, int32_t renderQueue) {
  for (int i = 0; i < parent.childCount(); ++i) SetParticleSystemRenderQueue(*parent.GetChild(i), renderQueue);
  auto* renderer = parent.GetComponent<Engine::Renderer>();
  // The queue is written to the shared material, so every other renderer using that material
  // changes with it.
  if (parent.GetComponent<Engine::ParticleSystem>() && renderer && renderer->sharedMaterial)
    renderer->sharedMaterial->renderQueue = renderQueue;
}

std::shared_ptr<Engine::Shader> KTool::FindShader(const std::string& shaderName) {
  if (auto it = CacheShaders.find(shaderName); it != CacheShaders.end()) return it->second;
  auto shader = Engine::Shader::Find(shaderName);
  // A failed search is stored too, so a missing shader is searched for and logged once per name
  // while its entry stays in the cache.
  CacheShaders.emplace(shaderName, shader);
  if (!shader) Log::Error("缺少Shader：{0}  ， 检查Graphics Settings的预置shader", shaderName);
  return shader;
}

// ---- formations and plane geometry -------------------------------------------------------------

std::vector<Vector3> KTool::GetSmartNpcPoints(Vector3 startDirection, int32_t nNum, Vector3 pAnchorPos, float fAngle,
                                              float nRadius) {
  // The direction is not normalised here, so its length multiplies the radius. Each point is this
  // vector turned about the z axis; three members with fAngle 10 stand at -10, 0 and 10 degrees.
  const Vector3 radius = startDirection * nRadius;
  std::vector<Vector3> points;
  for (float a : FormationOffsets(nNum, fAngle, [](int i, int half, float f) {
         return i > half ? static_cast<float>(i % half) * f : (i == half ? 0.f : -f * static_cast<float>(i % half));
       }))
    points.push_back(pAnchorPos + Engine::Quaternion::AngleAxis(a, Vector3::forward) * radius);
  return points;
}

std::vector<Vector3> KTool::GetParallelPoints(Vector3 startPos, Vector3 startDirection, int32_t nNum,
                                              float meterInterval) {
  // A quarter turn about the z axis gives the direction of the row, at right angles to
  // startDirection for vectors in the xy plane. Two members with an interval of 2 stand at -1 and
  // 1 along it.
  const Vector3 side = Engine::Quaternion::AngleAxis(90.f, Vector3::forward) * startDirection;
  std::vector<Vector3> points;
  for (float o : FormationOffsets(nNum, meterInterval, [](int i, int half, float d) {
         const float v = static_cast<float>((i % half) + 1) * d;
         return i > half ? v : (i == half ? 0.f : -v);
       }))
    points.push_back(startPos + side * o);
  return points;
}

bool KTool::LineIntersectionPoint(Vector2& intersectPoint, Vector2 ps1, Vector2 pe1, Vector2 ps2, Vector2 pe2) {
  intersectPoint = Vector2::zero;
  // Each line is written as Ax + By = C and the pair solved by Cramer's rule. The lines are
  // endless, so the point may lie outside both given segments. For (0,0)-(2,2) and (0,2)-(2,0),
  // det is -8, C1 is 0 and C2 is -4, which gives (1, 1).
  const float A1 = pe1.y - ps1.y, B1 = ps1.x - pe1.x, A2 = pe2.y - ps2.y, B2 = ps2.x - pe2.x;
  const float det = A1 * B2 - B1 * A2;
  // Zero for parallel or coinciding lines, and when a line's two points are the same. The output
  // has already been set to zero by then.
  if (det == 0.f) return false;
  const float C1 = A1 * ps1.x + B1 * ps1.y, C2 = A2 * ps2.x + B2 * ps2.y;
  intersectPoint = {(B2 * C1 - B1 * C2) / det, (A1 * C2 - A2 * C1) / det};
  return true;
}

Vector2 KTool::GetRelativePositionOfEllipse(float a, float b, float angle) {
  // The angle is in degrees and is the ellipse's parameter, not the direction of the point: a = 2,
  // b = 1 at 45 degrees gives about (1.41, 0.71), which lies at roughly 27 degrees.
  const float theta = angle * Engine::Mathf::PI / 180.f;
  return {a * std::cos(theta), b * std::sin(theta)};
}

float KTool::Angle(Vector2 from, Vector2 to) {
  const Vector2 a = from.normalized(), b = to.normalized();  // zero for lengths up to 1e-5
  // The cross product gives the sign and the dot product the side, so the angle runs
  // counterclockwise from `from` to `to`. From (1,0) to (0,-1) it is -90, returned as 270. A zero
  // vector gives 0.
  float deg = std::atan2(a.x * b.y - a.y * b.x, Vector2::Dot(a, b)) * Engine::Mathf::Rad2Deg;
  if (deg < 0.f) deg += 360.f;
  // A tiny negative angle can round to exactly 360 when added up, and the result has to stay below
  // 360.
  return deg >= 360.f ? 0.f : deg;
}

// ---- system and network -----------------------------------------------------------------------

bool KTool::IsWifi() {
  return Engine::Application::internetReachability == Engine::NetworkReachability::ReachableViaLocalAreaNetwork;
}

const Engine::ComponentRegistry::Entry* KTool::FindType(const std::string& qualifiedTypeName) {
  return Engine::ComponentRegistry::Find(qualifiedTypeName);
}

bool KTool::HasWriteAccessToFolder(const std::string& folderPath) {
  // Access is tested by really creating, writing and removing a file, because permission bits
  // alone do not reveal a read-only mount or a full disk.
  static const char* chars = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name;
  for (int i = 0; i < 12; ++i) name += chars[ProcessRandom::Between(0, 35)];
  name.insert(8, 1, '.');
  const std::string path = folderPath + "/" + name;
  // O_EXCL makes the call fail if the name is already taken, so an existing file is neither
  // overwritten here nor removed by the unlink below.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The three results are kept separately so that the file is closed and removed even when the
  // write fails. A write error may also show up only at close.
  const bool written = ::write(fd, "1", 1) == 1;
  const bool closed = ::close(fd) == 0;
  const bool removed = ::unlink(path.c_str()) == 0;
  return written && closed && removed;
}

// Returns the first IPv4 address in list order; IPv6 addresses and plain names are passed over.
std::optional<std::string> KTool::GetIpAddressFromIpHostEntry(const std::vector<std::string>& addressList) {
  for (const std::string& a : addressList) {
    in_addr v4;
    if (inet_pton(AF_INET, a.c_str(), &v4) == 1) return a;
  }
  return std::nullopt;
}

void KTool::GetIpAddress(const std::string& host, IpCallback callback) {
  // An address needs no lookup, so the callback runs before this method returns; for a name it
  // runs later, from the main-thread queue. Callers must be ready for both orders.
  if (IsIpAddress(host)) {
    if (callback) callback(host);
    return;
  }
  // Without a callback nobody would receive the answer, so no thread is started. Start uses state
  // that belongs to the main thread, so this method must be called there. A failed lookup reaches
  // the callback as nullopt.
  if (callback) Lookups::Instance().Start(host, std::move(callback));
}

}  // namespace Halvorn
