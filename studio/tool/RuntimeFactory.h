#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace studio {

// Makes effects and logics by class name. Registrations come from static objects of the classes
// themselves (see CreateDynamic), before any scene exists; the first registration of a name wins.
class RuntimeFactory {
public:
    using Factory = std::function<eng::Ref*()>;

    // A new object for every lookup, autoreleased as the factory hands it over; null for a name
    // nobody registered or a factory that fails.
    static eng::Ref* getRuntimeByName(const std::string& name);
    template <class T>
    static T* getRuntimeByName(const std::string& name) {
        return dynamic_cast<T*>(getRuntimeByName(name));
    }

    // False, and the name keeps its first factory, when the name is already taken.
    static bool registerFactory(const std::string& name, Factory factory);
    static bool isRegistered(const std::string& name);
    // In order of registration.
    static std::vector<std::string> getRegisteredNames();
};

}  // namespace studio
