#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace engine {

// Intrusive reference count. `create` functions hand out autoreleased objects: the pool drops its
// reference at the end of the frame, so anything still wanted by then must have been retained.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    unsigned getReferenceCount() const { return referenceCount_; }
    // What create<T>() calls for a class with no set-up of its own.
    bool init() { return true; }

protected:
    Ref() = default;

private:
    unsigned referenceCount_ = 1;
};

// Builds objects for create(). A class whose constructor or init is not public names it a friend:
// `friend class engine::Creator;` (qualified, so a class in a nested namespace finds it).
class Creator {
    template <typename... Args>
    struct LeadsWithInitializer : std::false_type {};
    template <typename T, typename F, typename... Rest>
    struct LeadsWithInitializer<T, F, Rest...> : std::is_invocable_r<bool, F, T&, Rest...> {};

    template <typename T, typename F, typename... Rest>
    static bool runInitializer(T& object, F&& initializer, Rest&&... rest) {
        return std::invoke(std::forward<F>(initializer), object, std::forward<Rest>(rest)...);
    }

public:
    template <typename T, typename... Args>
    static T* make(Args&&... args) {
        T* object = new T();
        bool ok = false;
        if constexpr (LeadsWithInitializer<T, Args...>::value) {
            ok = runInitializer(*object, std::forward<Args>(args)...);
        } else {
            ok = object->init(std::forward<Args>(args)...);
        }
        if (!ok) {
            // Released, not deleted: an init that failed halfway may have handed the object to
            // something that still holds it (an action, a timer). Alone, it is deleted here.
            object->release();
            return nullptr;
        }
        object->autorelease();
        return object;
    }
};

// The one way to make a Ref: new T, init(args...), autorelease. Null, with the half-built object
// deleted, when init fails. An initializer of another name goes first, as a member function or a
// lambda taking T&: create<Sprite>(&Sprite::initWithSpriteFrame, frame).
template <typename T, typename... Args>
T* create(Args&&... args) {
    return Creator::make<T>(std::forward<Args>(args)...);
}

// Holds one reference for as long as it lives; for members and locals that own a Ref.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : object_(object) {  // NOLINT: implicit on purpose, like a raw pointer
        if (object_ != nullptr) {
            object_->retain();
        }
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other) {
        RefPtr(other).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        RefPtr(std::move(other)).swap(*this);
        return *this;
    }
    RefPtr& operator=(T* object) {
        RefPtr(object).swap(*this);
        return *this;
    }

    void reset() {
        if (object_ != nullptr) {
            std::exchange(object_, nullptr)->release();
        }
    }
    void swap(RefPtr& other) noexcept { std::swap(object_, other.object_); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    operator T*() const { return object_; }  // NOLINT

private:
    T* object_ = nullptr;
};

}  // namespace engine
