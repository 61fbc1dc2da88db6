#include "base/Random.h"

#include "base/ResetRegistry.h"

namespace eng {

namespace {
constexpr uint64_t kMul = 0x5DEECE66DULL;
constexpr uint64_t kAdd = 0xB;
constexpr uint64_t kMask = (1ULL << 48) - 1;
uint64_t g_state = (1ULL << 16) | 0x330E;  // as after srand48(1)

uint64_t step() {
    g_state = (g_state * kMul + kAdd) & kMask;
    return g_state;
}
}  // namespace

void Random::seed(long s) {
    g_state = ((static_cast<uint64_t>(s) & 0xFFFFFFFFULL) << 16 | 0x330E) & kMask;
}
long Random::next31() {
    return static_cast<long>(step() >> 17);
}
double Random::nextDouble() {
    return static_cast<double>(step()) / static_cast<double>(1ULL << 48);
}
int Random::nextInt(int lo, int hi) {
    if (hi < lo) return lo;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1);
    return static_cast<int>(lo + static_cast<int64_t>(static_cast<uint64_t>(next31()) % span));
}
uint64_t Random::state() {
    return g_state;
}
void Random::setState(uint64_t s) {
    g_state = s & kMask;
}

namespace {
const bool kResets = ResetRegistry::add(ResetRegistry::Stage::Engine, "random", [] { Random::seed(1); });
}  // namespace

}  // namespace eng
