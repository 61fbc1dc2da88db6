#pragma once

#include <string>

namespace eng {

// printf-style text sized to fit: file names from numbered families ("content/home/door%d.png").
// The pattern is the code's own, never outside input; the compiler checks each call's arguments
// against it.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);

}  // namespace eng
