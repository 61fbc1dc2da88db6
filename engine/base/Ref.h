#pragma once

#include <cstdint>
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

// Two-phase creation: allocate, run the virtual init, hand over autoreleased; null when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* obj = new (std::nothrow) T();
    if (obj && obj->init(static_cast<Args&&>(args)...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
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
