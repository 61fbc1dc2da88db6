#include "DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace host {

namespace {

std::string xdgDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over, as the XDG rules require, and HOME is tried next.
    if (xdg && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share";
    return "";
}

}  // namespace

std::string DataFolder::makeTemporary(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return ::mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

DataFolder::~DataFolder() {
    if (_temporary && !_path.empty()) {
        std::error_code ec;
        fs::remove_all(_path, ec);
    }
}

bool DataFolder::open(const std::string& dir, bool headless, std::string& error) {
    std::string chosen = dir;
    if (chosen.empty() && !headless) {
        std::string base = xdgDataHome();
        if (!base.empty()) chosen = base + "/glimmerholt";
    }
    if (chosen.empty()) {
        chosen = makeTemporary("glimmerholt");
        if (chosen.empty()) {
            error = "cannot make a temporary data folder";
            return false;
        }
        _temporary = true;
    }
    std::error_code ec;
    fs::create_directories(chosen + "/storage", ec);
    if (ec) {
        error = "cannot make the data folder \"" + chosen + "\": " + ec.message();
        return false;
    }
    _path = chosen.back() == '/' ? chosen : chosen + "/";
    return true;
}

}  // namespace host
