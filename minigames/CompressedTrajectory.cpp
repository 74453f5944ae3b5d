/*
 * Converts a path between floats in memory and an integer record, and that record to and from
 * JSON. Saving runs FromTrajectory and then ToJson; loading runs ReadFile, FromJson and then
 * ToTrajectory. Positions are kept in hundredths of a world unit and rotations in whole degrees,
 * so a round trip loses finer detail. Reading returns a record only if its arrays match in length
 * and its sample indices lie within the path, which lets callers index without further tests;
 * otherwise it returns nothing and describes the reason in error.
 */
#include "minigames/CompressedTrajectory.h"

#include <cfenv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/BoundedJson.h"

namespace {

// Half to even, as the file format rounds; the product is taken in single precision first.
int32_t RoundHalfEven(double v) {
  double r = std::nearbyint(v);  // the default rounding mode is to nearest, ties to even
  // Written as a negated range test so that NaN, which fails both comparisons, also gives 0.
  // Casting NaN or an out-of-range value to int32_t would be undefined.
  if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) return 0;
  return static_cast<int32_t>(r);
}

// Exactly a 32-bit integer: numbers past 2^63 are held unsigned and must not wrap on the way.
bool AsInt32(const nlohmann::json& v, int32_t& out) {
  // The parser holds non-negative integers as unsigned, so 2147483647 passes here and 2147483648
  // is refused. A number written as 3.0 is a float and is refused below.
  if (v.is_number_unsigned()) {
    if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
  } else if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
             v.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  out = v.get<int32_t>();
  return true;
}

// Degrees within [0, 360): a rotation that rounds up to a full turn, or a file's, stays in range.
int32_t WrapDegrees(int32_t degrees) { return (degrees % 360 + 360) % 360; }

// A missing member keeps the new record's value; one of another kind refuses the record.
bool ReadInts(const nlohmann::json& j, const char* name, std::vector<int32_t>& out, std::string& error) {
  auto it = j.find(name);
  if (it == j.end()) return true;
  if (!it->is_array()) {
    error = std::string("\"") + name + "\" is not an array";
    return false;
  }
  // Tested before reserve, so the length of an array in the file cannot demand more memory than
  // the limit allows.
  if (it->size() > CompressedTrajectory::kMaxSamples) {
    error = std::string("too many entries in \"") + name + "\": " + std::to_string(it->size());
    return false;
  }
  out.clear();
  out.reserve(it->size());
  for (const auto& v : *it) {
    int32_t n = 0;
    if (!AsInt32(v, n)) {
      error = std::string("\"") + name + "\" holds a value that is not a 32-bit integer";
      return false;
    }
    out.push_back(n);
  }
  return true;
}

// Leaves out as it was when the member is missing or is not a 32-bit integer.
bool ReadInt(const nlohmann::json& j, const char* name, int32_t& out, std::string& error) {
  auto it = j.find(name);
  if (it == j.end()) return true;
  if (!AsInt32(*it, out)) {
    error = std::string("non-integer \"") + name + "\"";
    return false;
  }
  return true;
}

// Valid samples run from 0 to count - 1, so a path without samples may not list any hit.
bool IndicesInRange(const std::vector<int32_t>& list, int32_t count, const char* name, std::string& error) {
  for (int32_t i : list)
    if (i < 0 || i >= count) {
      error = std::string("\"") + name + "\" holds sample " + std::to_string(i) + " of " + std::to_string(count);
      return false;
    }
  return true;
}

}  // namespace

// Ties go to the even neighbour: 0.125 scales to 12.5 and is stored as 12, while 0.375 scales to
// 37.5 and is stored as 38.
int32_t CompressedTrajectory::ScalePosition(float worldUnits) {
  volatile float scaled = worldUnits * 100.f;  // single precision, never fused or widened
  return RoundHalfEven(static_cast<double>(scaled));
}

// The result is not wrapped: 359.7 gives 360, which FromTrajectory then turns into 0.
int32_t CompressedTrajectory::RoundAngle(float degrees) { return RoundHalfEven(static_cast<double>(degrees)); }

CompressedTrajectory CompressedTrajectory::FromTrajectory(const BallTrajectory& path) {
  CompressedTrajectory r;
  for (float x : path.px) r.px.push_back(ScalePosition(x));
  for (float y : path.py) r.py.push_back(ScalePosition(y));
  // Wrapping must follow rounding, since rounding can produce 360. A negative angle ends up in
  // range too: -30 % 360 is -30, plus 360 is 330.
  for (float z : path.pz) r.pz.push_back(WrapDegrees(RoundAngle(z)));
  r.circle1Collisions = path.circle1Collisions;
  r.circle2Collisions = path.circle2Collisions;
  r.collisionFrames = path.collisionFrames;
  r.bottomFrame = path.bottomFrame;
  r.score = path.score;
  r.scoreAreaIndex = path.scoreAreaIndex;
  r.scoreAreaFrame = path.scoreAreaFrame;
  return r;
}

// Undoes the scaling, so a stored 123 becomes 1.23. The outlet comes from the caller; the class
// and collider key are not part of the record and keep the defaults of a new path.
BallTrajectory CompressedTrajectory::ToTrajectory(int32_t rootIndex) const {
  BallTrajectory t;
  for (int32_t x : px) t.px.push_back(static_cast<float>(x) / 100.f);
  for (int32_t y : py) t.py.push_back(static_cast<float>(y) / 100.f);
  for (int32_t z : pz) t.pz.push_back(static_cast<float>(WrapDegrees(z)));
  t.circle1Collisions = circle1Collisions;
  t.circle2Collisions = circle2Collisions;
  t.collisionFrames = collisionFrames;
  t.bottomFrame = bottomFrame;
  t.score = score;
  t.scoreAreaIndex = scoreAreaIndex;
  t.scoreAreaFrame = scoreAreaFrame;
  t.index = rootIndex;
  return t;
}

// ordered_json writes members in the order they are added, where the plain json type would sort
// them by name. FromJson looks them up by these same names.
std::string CompressedTrajectory::ToJson() const {
  nlohmann::ordered_json j;
  j["px"] = px;
  j["py"] = py;
  j["pz"] = pz;
  j["circle1Collisions"] = circle1Collisions;
  j["circle2Collisions"] = circle2Collisions;
  j["collisionFrames"] = collisionFrames;
  j["bottomFrame"] = bottomFrame;
  j["score"] = score;
  j["scoreAreaIndex"] = scoreAreaIndex;
  j["scoreAreaFrame"] = scoreAreaFrame;
  return j.dump(2);
}

// Checks run from the outside in: JSON at all, an object, the kind of each member, then how the
// members fit together. A record that fails at any stage is dropped whole.
std::optional<CompressedTrajectory> CompressedTrajectory::FromJson(const std::string& text, std::string& error) {
  nlohmann::json j = Engine::BoundedJson::Parse(text);
  if (j.is_discarded()) {
    error = "the text is not JSON";
    return std::nullopt;
  }
  if (!j.is_object()) {
    error = "the text is not a trajectory record";
    return std::nullopt;
  }
  CompressedTrajectory r;
  // The chain stops at the first member that fails, so error describes that one and is not
  // overwritten by later reads.
  if (!ReadInts(j, "px", r.px, error) || !ReadInts(j, "py", r.py, error) || !ReadInts(j, "pz", r.pz, error) ||
      !ReadInts(j, "circle1Collisions", r.circle1Collisions, error) ||
      !ReadInts(j, "circle2Collisions", r.circle2Collisions, error) ||
      !ReadInts(j, "collisionFrames", r.collisionFrames, error) || !ReadInt(j, "bottomFrame", r.bottomFrame, error) ||
      !ReadInt(j, "score", r.score, error) || !ReadInt(j, "scoreAreaIndex", r.scoreAreaIndex, error) ||
      !ReadInt(j, "scoreAreaFrame", r.scoreAreaFrame, error))
    return std::nullopt;
  // This also catches a file that lacks just one of the arrays, since a missing one keeps its
  // initial value.
  if (r.py.size() != r.px.size() || r.pz.size() != r.px.size()) {
    error = "the position arrays differ in length (" + std::to_string(r.px.size()) + ", " +
            std::to_string(r.py.size()) + ", " + std::to_string(r.pz.size()) + ")";
    return std::nullopt;
  }
  auto count = static_cast<int32_t>(r.px.size());
  if (!IndicesInRange(r.circle1Collisions, count, "circle1Collisions", error) ||
      !IndicesInRange(r.circle2Collisions, count, "circle2Collisions", error) ||
      !IndicesInRange(r.collisionFrames, count, "collisionFrames", error))
    return std::nullopt;
  // -1 is allowed and stands for an event that did not happen; with no samples at all, it is the
  // only value that passes.
  if (r.bottomFrame < -1 || r.bottomFrame >= count || r.scoreAreaFrame < -1 || r.scoreAreaFrame >= count) {
    error = "\"bottomFrame\" or \"scoreAreaFrame\" is not a sample of the path";
    return std::nullopt;
  }
  return r;
}

std::optional<CompressedTrajectory> CompressedTrajectory::ReadFile(const std::string& path, std::string& error) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = "cannot read " + path + ": " + ec.message();
    return std::nullopt;
  }
  // The size is compared before the file is opened, so an oversized one is never read into memory.
  if (size > kMaxFileBytes) {
    error = path + " is " + std::to_string(size) + " bytes, more than a trajectory file holds";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A failed open marks the input stream and is caught here. An empty file marks only the output
  // stream, so it passes on to FromJson as empty text.
  if (!in && !in.eof()) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  return FromJson(text.str(), error);
}
