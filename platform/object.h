// Base of everything a scene owns (objects and components), and Ref<T>, the non-owning
// handle that knows whether its target still exists.
#pragma once

#include <memory>

namespace zelvane::platform {

class Object {
public:
    Object() = default;
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Expires when the object is destroyed; what Ref<T> watches.
    std::weak_ptr<const void> lifeToken() const {
        // Made on first request: most objects are never watched, and a level builds
        // thousands of them up front.
        if (!life_) life_ = std::make_shared<char>(0);
        return life_;
    }

private:
    mutable std::shared_ptr<char> life_;
};

// A non-owning reference that answers null once its target is destroyed.
// Never store a raw pointer to a scene object across frames; store a Ref.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) life_ = target->lifeToken();
    }
    template <class U, std::enable_if_t<std::is_convertible_v<U*, T*>, int> = 0>
    Ref(const Ref<U>& o) : ptr_(o.get()) {
        if (ptr_) life_ = ptr_->lifeToken();
    }

    T* get() const { return ptr_ != nullptr && !life_.expired() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = Ref(); }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const void> life_;
};

}  // namespace zelvane::platform
