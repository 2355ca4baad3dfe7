#pragma once
// A part that few objects have, kept apart from its owner so that the owners without one stay
// small: a layout's hundreds of walls need no room for a UI control or a camera. It reads as a
// std::optional does, and a copy of the owner copies the part.
#include <memory>
#include <utility>

namespace eng {

template <typename T> class Boxed {
  public:
    Boxed() = default;
    Boxed(const Boxed& other) : part_(other.part_ ? std::make_unique<T>(*other.part_) : nullptr) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& other) {
        if (this != &other) part_ = other.part_ ? std::make_unique<T>(*other.part_) : nullptr;
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    ~Boxed() = default;

    // A new part, replacing the one there was.
    template <typename... A> T& emplace(A&&... args) {
        part_ = std::make_unique<T>(std::forward<A>(args)...);
        return *part_;
    }
    void reset() { part_.reset(); }

    bool has_value() const { return part_ != nullptr; }
    explicit operator bool() const { return part_ != nullptr; }
    T& operator*() { return *part_; }
    const T& operator*() const { return *part_; }
    T* operator->() { return part_.get(); }
    const T* operator->() const { return part_.get(); }

  private:
    std::unique_ptr<T> part_;
};

} // namespace eng
