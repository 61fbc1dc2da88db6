#include "base/AutoreleasePool.h"

#include <algorithm>

#include "base/Ref.h"
#include "base/ResetRegistry.h"

namespace eng {

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool pool;
    return &pool;
}

void AutoreleasePool::addObject(Ref* obj) {
    _objects.push_back(obj);
}

void AutoreleasePool::clear() {
    while (!_objects.empty()) {
        std::vector<Ref*> batch;
        // Swapping first keeps this loop valid when a release adds objects; the outer loop then
        // drains those.
        batch.swap(_objects);
        for (Ref* r : batch) r->release();
    }
}

bool AutoreleasePool::contains(Ref* obj) const {
    return std::find(_objects.begin(), _objects.end(), obj) != _objects.end();
}

namespace {
const bool kResets = ResetRegistry::add(ResetRegistry::Stage::Pool, "autorelease pool",
                                        [] { AutoreleasePool::getInstance()->clear(); });
}  // namespace

}  // namespace eng
