#include "RegisteredNames.h"

#include <algorithm>

#include "logic/StockLogics.h"
#include "tool/RuntimeFactory.h"

namespace host {

std::vector<std::string> registeredNames() {
    // Asking for the stock names links the stock logics, whose registrations the game's own
    // logics derive from.
    (void)studio::stockLogicNames();
    std::vector<std::string> names = studio::RuntimeFactory::getRegisteredNames();
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace host
