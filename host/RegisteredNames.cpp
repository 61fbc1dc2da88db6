#include "RegisteredNames.h"

#include <algorithm>

#include "tool/RuntimeFactory.h"

namespace host {

std::vector<std::string> registeredNames() {
    std::vector<std::string> names = studio::RuntimeFactory::getRegisteredNames();
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace host
