/*
 * Builds a mono 16-bit WAV file in memory, a 44-byte header followed by a faded sine. The buffer
 * gets its final size first, and Cursor then fills it strictly in order.
 */
#include "ToneWriter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {
namespace {

// Little-endian writes at a fixed place in a buffer sized up front.
struct Cursor {
    std::vector<uint8_t>& out;
    size_t at = 0;

    void u16(uint32_t v) {
        out[at++] = static_cast<uint8_t>(v & 0xff);
        out[at++] = static_cast<uint8_t>((v >> 8) & 0xff);
    }
    void u32(uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    }
    // Takes exactly a four-letter literal; its terminating zero is not written.
    void tag(const char (&t)[5]) {
        for (int i = 0; i < 4; ++i) out[at++] = static_cast<uint8_t>(t[i]);
    }
};

}  // namespace

std::vector<uint8_t> ToneWriter::wav(const SoundSpec& wanted) {
    // 300 ms gives 6615 samples and 13230 data bytes. The 64-bit product keeps long tones from
    // overflowing.
    const uint32_t samples = static_cast<uint32_t>(static_cast<int64_t>(kSampleRate) * wanted.ms / 1000);
    const uint32_t dataBytes = samples * 2;
    std::vector<uint8_t> out(44 + static_cast<size_t>(dataBytes));
    Cursor c{out};
    c.tag("RIFF");
    // The RIFF size leaves out the first 8 bytes of the file.
    c.u32(36 + dataBytes);
    c.tag("WAVE");
    c.tag("fmt ");
    c.u32(16);
    c.u16(1);  // PCM
    c.u16(1);  // mono
    c.u32(kSampleRate);
    c.u32(kSampleRate * 2);
    c.u16(2);
    c.u16(16);
    c.tag("data");
    c.u32(dataBytes);
    // Short fades at both ends keep the tone from clicking.
    const double fade = std::min(0.01 * kSampleRate, samples / 4.0);
    for (uint32_t i = 0; i < samples; ++i) {
        const double envelope = std::min({1.0, (i + 1) / fade, (samples - i) / fade});
        const double v = 0.25 * envelope * std::sin(2.0 * std::numbers::pi * wanted.hz * i / kSampleRate);
        c.u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
    }
    return out;
}

}  // namespace assetgen
