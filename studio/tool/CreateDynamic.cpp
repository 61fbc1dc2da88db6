/*
 * Registers a named factory with RuntimeFactory on construction and remembers whether it was
 * accepted.
 */
#include "tool/CreateDynamic.h"

#include <utility>

namespace studio {

CreateDynamic::CreateDynamic(const std::string& name, RuntimeFactory::Factory factory)
    : _name(name), _registered(RuntimeFactory::registerFactory(name, std::move(factory))) {}

}  // namespace studio
