#pragma once

#include <cstdint>

namespace eng {

// The process's one generator: the classic 48-bit linear congruential sequence,
// so a seed gives the same numbers on every machine. Nothing calls rand() directly.
class Random {
public:
    static void seed(long seed);         // as srand48
    static long next31();                // as lrand48: [0, 2^31)
    static double nextDouble();          // as drand48: [0, 1)
    static int nextInt(int lo, int hi);  // inclusive range; lo when hi < lo
    static uint64_t state();
    static void setState(uint64_t s);
};

}  // namespace eng
