#pragma once

namespace Halvorn {

// What an item of Pool<T> is told about its trips in and out of the pool.
class IPoolCallback {
 public:
  virtual ~IPoolCallback() = default;
  // Being handed out, freshly made or reused.
  virtual void OnReuse() = 0;
  // Being taken back.
  virtual void OnReturn() = 0;
};

}  // namespace Halvorn
