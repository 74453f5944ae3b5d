#pragma once
// Where the frame driver takes time from: the virtual clock in tests, the steady clock in the host.
namespace Engine {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the clock started; never decreases.
  virtual double Now() const = 0;
  // Returns once Now() >= when (a clock that paces sleeps; the virtual clock returns at once).
  virtual void WaitUntil(double when) = 0;
};

}  // namespace Engine
