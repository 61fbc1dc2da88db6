#pragma once

#include <cstdint>
#include <functional>
#include <new>

namespace eng {

// Intrusive reference count. A new object starts at one reference, owned by its creator;
// create() functions hand that reference to the autorelease pool.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount; }

    // Live Ref objects in the process; tests use it to find leaks and double frees.
    static int64_t liveCount();

    // Engine services that hold raw pointers to an object (scheduler, action manager, event
    // dispatcher) mark it; its destructor then tells them to drop their entries.
    void markObserved() { _observed = true; }
    using DestroyHook = void (*)(Ref*);
    static void addDestroyHook(DestroyHook hook);

protected:
    Ref();

public:
    virtual ~Ref();

private:
    static constexpr unsigned int kDestroying = 0x40000000u;
    unsigned int _referenceCount = 1;
    bool _observed = false;
};

// The second phase of creation for a newly allocated object: runs `init` on it with the
// arguments (a member such as &T::initWithFile, or a callable taking the object first) and hands
// it over autoreleased; null, the object freed, when the allocation failed or init answers false.
template <class T, class Init, class... Args>
T* initAutoreleased(T* obj, Init&& init, Args&&... args) {
    if (obj && std::invoke(static_cast<Init&&>(init), obj, static_cast<Args&&>(args)...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

// Two-phase creation with a named initialiser.
template <class T, class Init, class... Args>
T* createAutoreleasedWith(Init&& init, Args&&... args) {
    return initAutoreleased(new (std::nothrow) T(), static_cast<Init&&>(init), static_cast<Args&&>(args)...);
}

// Two-phase creation: allocate, run the virtual init, hand over autoreleased; null when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    return createAutoreleasedWith<T>(
        [](T* obj, auto&&... a) { return obj->init(static_cast<decltype(a)&&>(a)...); },
        static_cast<Args&&>(args)...);
}

// An object its constructor made whole, handed over autoreleased; null stays null.
template <class T>
T* autoreleased(T* obj) {
    if (obj) obj->autorelease();
    return obj;
}

// Keeps a Ref alive for a scope: every engine callback runs inside one of these for its target.
class RefGuard {
public:
    explicit RefGuard(Ref* r) : _r(r) {
        if (_r) _r->retain();
    }
    ~RefGuard() {
        if (_r) _r->release();
    }
    RefGuard(const RefGuard&) = delete;
    RefGuard& operator=(const RefGuard&) = delete;

private:
    Ref* _r;
};

template <class T>
void safeRelease(T*& p) {
    if (p) {
        p->release();
        p = nullptr;
    }
}

// Replaces a retained member: retains the new value, releases the old one, same value does nothing.
template <class T>
void assignRetained(T*& member, T* value) {
    if (member == value) return;
    if (value) value->retain();
    if (member) member->release();
    member = value;
}

}  // namespace eng
