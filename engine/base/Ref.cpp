#include "base/Ref.h"

#include "base/AutoreleasePool.h"
#include "base/Log.h"

#include <vector>

namespace eng {

namespace {
int64_t g_live = 0;
std::vector<Ref::DestroyHook>& hooks() {
    static std::vector<Ref::DestroyHook> h;
    return h;
}
}  // namespace

Ref::Ref() {
    ++g_live;
}
Ref::~Ref() {
    --g_live;
    if (_observed)
        for (auto h : hooks()) h(this);
}

void Ref::addDestroyHook(DestroyHook hook) {
    for (auto h : hooks())
        if (h == hook) return;
    hooks().push_back(hook);
}

int64_t Ref::liveCount() {
    return g_live;
}

void Ref::retain() {
    ++_referenceCount;
}

void Ref::release() {
    if (_referenceCount == 0) {
        log("Ref: release of an object with no reference left");
        return;
    }
    if (--_referenceCount == 0) {
        // Code run by the destructor (a guard that retains and releases, a child list emptied)
        // must not bring the count back to zero and delete the object a second time.
        _referenceCount = kDestroying;
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->addObject(this);
    return this;
}

}  // namespace eng
