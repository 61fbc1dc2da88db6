#pragma once

#include <cstdint>
#include <vector>

#include "Specs.h"

namespace assetgen {

// A short sine tone as a complete WAV file: RIFF header and 16-bit mono PCM.
class ToneWriter final {
public:
    static constexpr int kSampleRate = 22050;

    static std::vector<uint8_t> wav(const SoundSpec& wanted);
};

}  // namespace assetgen
