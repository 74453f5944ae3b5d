/*
 * Holds the single state record, built on first use, that the class's static methods share.
 */
#include "platform/android/CrashReport.h"

namespace Android {

CrashReport::State& CrashReport::S() {
  static State state;
  return state;
}

}  // namespace Android
