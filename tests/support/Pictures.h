#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/Image.h"
#include "render/RenderTexture.h"

namespace testing_support {

using Px = std::array<uint8_t, 4>;

// A PNG with alpha from pixels in rows from the top, written as dir/name; its path.
inline std::string writePicture(const std::string& dir, const std::string& name, int w, int h,
                                const std::vector<Px>& px) {
    std::vector<uint8_t> raw;
    for (const Px& p : px) raw.insert(raw.end(), p.begin(), p.end());
    eng::Image img;
    EXPECT_TRUE(img.initWithRawData(raw.data(), w, h));
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(img.saveToFile(path, false));
    return path;
}

// What a render texture shows, upright, rows from the top.
inline std::vector<Px> shownPixels(eng::RenderTexture* canvas) {
    eng::Image* img = canvas->newImage();
    std::vector<Px> out;
    for (int y = 0; y < img->getHeight(); ++y)
        for (int x = 0; x < img->getWidth(); ++x) {
            const uint32_t p = img->getPixel(x, y);
            out.push_back({uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        }
    img->release();
    return out;
}

}  // namespace testing_support
