#include "base/ResetRegistry.h"

#include <algorithm>
#include <tuple>

#include "base/Log.h"

namespace eng {

namespace {

struct Entry {
    ResetRegistry::Stage stage;
    std::string name;
    std::function<void()> reset;
};

// Function-local, so a registration from another file's static initialiser always finds it built.
std::vector<Entry>& entries() {
    static std::vector<Entry> e;
    return e;
}

}  // namespace

bool ResetRegistry::add(Stage stage, const std::string& name, std::function<void()> reset) {
    auto& all = entries();
    if (std::any_of(all.begin(), all.end(), [&](const Entry& e) { return e.name == name; })) {
        log("reset: \"%s\" is registered already; the first registration stays", name.c_str());
        return false;
    }
    Entry entry{stage, name, std::move(reset)};
    auto at = std::upper_bound(all.begin(), all.end(), entry, [](const Entry& a, const Entry& b) {
        return std::tie(a.stage, a.name) < std::tie(b.stage, b.name);
    });
    all.insert(at, std::move(entry));
    return true;
}

void ResetRegistry::resetAll() {
    for (const Entry& e : std::vector<Entry>(entries()))
        if (e.reset) e.reset();
}

std::vector<std::string> ResetRegistry::names() {
    std::vector<std::string> out;
    for (const Entry& e : entries()) out.push_back(e.name);
    return out;
}

}  // namespace eng
