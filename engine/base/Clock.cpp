#include "base/Clock.h"

#include <chrono>

#include "base/ResetRegistry.h"

namespace eng {

namespace {
std::function<int64_t()>& source() {
    static std::function<int64_t()> s;
    return s;
}
}  // namespace

int64_t WallClock::nowMicros() {
    if (source()) return source()();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void WallClock::now(int64_t* seconds, int64_t* micros) {
    int64_t m = nowMicros();
    int64_t s = m / 1000000;
    int64_t us = m % 1000000;
    if (us < 0) {
        us += 1000000;
        s -= 1;
    }
    if (seconds) *seconds = s;
    if (micros) *micros = us;
}

void WallClock::setSource(std::function<int64_t()> microsSource) {
    source() = std::move(microsSource);
}

void VirtualClock::install() {
    // Captures this, so the clock must outlive its use as the source.
    WallClock::setSource([this] { return _micros; });
}

namespace {
const bool kResets =
    ResetRegistry::add(ResetRegistry::Stage::Engine, "wall clock", [] { WallClock::setSource(nullptr); });
}  // namespace

}  // namespace eng
