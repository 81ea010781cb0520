// Owners of C resources: one for values freed by a function, one for reference-counted objects.
// Each C type gets one `using` alias, so code says "take this" and never writes the free.
#pragma once

#include <utility>

namespace orvel::platform {

// Holds a value that `Free` releases; move-only.
template <class T, auto Free>
class Owned {
 public:
  Owned() = default;
  // Takes over a value the caller owns.
  explicit Owned(T* value) : value_(value) {}
  Owned(Owned&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    std::swap(value_, other.value_);
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() { reset(); }

  [[nodiscard]] T* get() const { return value_; }
  T* operator->() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }
  T* release() { return std::exchange(value_, nullptr); }
  void reset(T* value = nullptr) {
    if (T* old = std::exchange(value_, value)) Free(old);
  }
  // For a C call that hands its result back through a T** (GError** and the like).
  [[nodiscard]] T** out() {
    reset();
    return &value_;
  }

 private:
  T* value_ = nullptr;
};

// Holds one reference of an object that `Ref` and `Unref` count; copies add a reference.
template <class T, auto Ref, auto Unref>
class Shared {
 public:
  Shared() = default;
  // Takes over a reference the caller owns.
  static Shared adopt(T* object) { return Shared(object); }
  // Adds a reference of its own.
  static Shared ref(T* object) {
    if (object) Ref(object);
    return Shared(object);
  }
  Shared(const Shared& other) : object_(other.object_) {
    if (object_) Ref(object_);
  }
  Shared& operator=(const Shared& other) {
    Shared copy(other);
    std::swap(object_, copy.object_);
    return *this;
  }
  Shared(Shared&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Shared& operator=(Shared&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Shared() {
    if (object_) Unref(object_);
  }

  [[nodiscard]] T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  T* release() { return std::exchange(object_, nullptr); }

 private:
  explicit Shared(T* object) : object_(object) {}
  T* object_ = nullptr;
};

}  // namespace orvel::platform
