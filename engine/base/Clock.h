#pragma once

#include <cstdint>
#include <functional>

namespace eng {

// The one wall clock of the process. Real on the desktop; virtual in headless runs and tests.
// Nothing in the engine, the framework or the game reads the system clock directly.
class WallClock {
public:
    static int64_t nowMicros();
    static int64_t nowMillis() { return nowMicros() / 1000; }
    // Seconds and microseconds, as a timeval would give them.
    static void now(int64_t* seconds, int64_t* micros);

    // Replace the source; an empty function restores the system clock.
    static void setSource(std::function<int64_t()> microsSource);
};

// A settable clock for headless runs and tests.
class VirtualClock {
public:
    explicit VirtualClock(int64_t startMicros) : _micros(startMicros) {}
    void advance(double seconds) {
        _micros += static_cast<int64_t>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5));
    }
    void setMicros(int64_t m) { _micros = m; }
    int64_t micros() const { return _micros; }
    // Makes this clock the process's wall clock.
    void install();

private:
    int64_t _micros;
};

}  // namespace eng
