#include "RegisteredNames.h"

namespace host {

std::vector<std::string> registeredNames() {
    return {};
}

}  // namespace host
