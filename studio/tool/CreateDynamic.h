#pragma once

#include <string>

#include "tool/RuntimeFactory.h"

namespace studio {

// One registration of a class under its name. A class keeps it in a static member named after
// itself (Class::Classgd), so the registration runs when the program loads.
class CreateDynamic final {
public:
    CreateDynamic(const std::string& name, RuntimeFactory::Factory factory);

    const std::string& getName() const { return _name; }
    // False when an earlier registration took the name.
    bool isRegistered() const { return _registered; }

private:
    std::string _name;
    bool _registered = false;
};

}  // namespace studio
