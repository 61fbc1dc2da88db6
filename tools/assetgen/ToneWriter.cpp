#include "ToneWriter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {
namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::vector<uint8_t> ToneWriter::wav(const SoundSpec& spec) {
    const uint32_t samples = static_cast<uint32_t>(static_cast<int64_t>(kSampleRate) * spec.ms / 1000);
    const uint32_t dataBytes = samples * 2;
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kSampleRate);
    put32(out, kSampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    // Short fades at both ends keep the tone from clicking.
    const double fade = std::min(0.01 * kSampleRate, samples / 4.0);
    for (uint32_t i = 0; i < samples; ++i) {
        const double envelope = std::min({1.0, (i + 1) / fade, (samples - i) / fade});
        const double v = 0.25 * envelope * std::sin(2.0 * std::numbers::pi * spec.hz * i / kSampleRate);
        const auto s = static_cast<int16_t>(std::lround(v * 32767.0));
        put16(out, static_cast<uint16_t>(s));
    }
    return out;
}

}  // namespace assetgen
