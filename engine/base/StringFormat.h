#pragma once

#include <cstdio>
#include <string>

namespace eng {

// printf-style text sized to fit: file names from numbered families ("content/home/door%d.png").
// The pattern is the code's own, never outside input.
template <class... Args>
std::string format(const char* pattern, Args... args) {
    const int length = std::snprintf(nullptr, 0, pattern, args...);
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

}  // namespace eng
