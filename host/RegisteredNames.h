#pragma once

#include <string>
#include <vector>

namespace host {

// The effect and logic names registered by name at static-initialisation time, sorted, as the
// launch's `registry` trace line lists them. Empty until the studio's runtime factory exists;
// this is the one place that will ask it.
std::vector<std::string> registeredNames();

}  // namespace host
