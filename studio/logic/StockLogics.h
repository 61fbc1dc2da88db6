#pragma once

#include <string>
#include <vector>

namespace studio {

// The names the framework's own logics are registered under. A program that asks for them links
// every stock logic, so the registrations are there even from a static library.
std::vector<std::string> stockLogicNames();

}  // namespace studio
