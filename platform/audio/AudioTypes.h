#pragma once
// The ids, result codes and notice kinds of the audio middleware's interface.
#include <cstdint>
#include <functional>
#include <string>

namespace AudioEngine {

using UniqueID = uint32_t;    // events, banks, switch and state groups, switches, states, parameters
using PlayingID = uint32_t;   // one play of an event; 0 means none
using GameObjectID = uint64_t;
using ListenerNumber = int32_t;

constexpr PlayingID kInvalidPlayingID = 0;
// Posting "on no object": global events, states.
constexpr GameObjectID kNoGameObject = 0;

enum class Result : int32_t {
  Success = 1,
  Fail = 2,
  NotInitialized = 3,
  FileNotFound = 4,
  InvalidFile = 5,
  BankNotLoaded = 6,
  IdNotFound = 7,
  InvalidGameObject = 8,
  InvalidParameter = 9,
};
// The name of a result code, for logs ("FileNotFound").
const char* ResultName(Result result);

// Which notices a post asks for (bits).
enum CallbackFlags : uint32_t { EndOfEvent = 0x1 };
// The kind of a delivered notice.
enum class CallbackType : uint32_t { EndOfEvent = 1 };

struct CallbackInfo {
  PlayingID playingID = 0;
  UniqueID eventID = 0;
  GameObjectID gameObject = kNoGameObject;
};
// Called on the main thread from ProcessCallbacks with the cookie the post gave.
using EventCallback = std::function<void(uint64_t cookie, CallbackType type, const CallbackInfo& info)>;

enum class ActionOnEvent { Stop, Pause, Resume };

// How long an event plays once posted: a fixed time on the engine clock, or until stopped.
constexpr float kInfiniteDuration = -1.f;

}  // namespace AudioEngine
