/*
 * Keeps one program-wide table from names to factories. registerFactory fills it, and
 * getRuntimeByName runs the stored factory anew at each call.
 */
#include "tool/RuntimeFactory.h"

#include <map>
#include <utility>

#include "base/Log.h"

namespace studio {

namespace {

struct Registry {
    std::map<std::string, RuntimeFactory::Factory> factories;
    // Kept beside the map, which sorts by name and so loses the order of registration.
    std::vector<std::string> order;
};

// Function-local, so a registration from another file's static initialiser always finds it built.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

eng::Ref* RuntimeFactory::getRuntimeByName(const std::string& name) {
    auto& r = registry();
    auto it = r.factories.find(name);
    if (it == r.factories.end() || !it->second) return nullptr;
    return it->second();
}

bool RuntimeFactory::registerFactory(const std::string& name, Factory factory) {
    auto& r = registry();
    if (name.empty() || !factory) return false;
    // emplace does not overwrite, so a repeated name changes nothing and returns before the order
    // list is touched. That keeps one entry in the list for each name in the map.
    if (!r.factories.emplace(name, std::move(factory)).second) {
        eng::log("RuntimeFactory: \"%s\" is registered already; the first registration stays", name.c_str());
        return false;
    }
    r.order.push_back(name);
    return true;
}

bool RuntimeFactory::isRegistered(const std::string& name) {
    return registry().factories.count(name) != 0;
}

std::vector<std::string> RuntimeFactory::getRegisteredNames() {
    return registry().order;
}

}  // namespace studio
