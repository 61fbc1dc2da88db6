#include "UserDirs.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace host {

namespace {

// One shell word of the file as the shell would read it there: quotes dropped, backslash escapes
// kept literally, $HOME and ${HOME} expanded. The file holds only such plain assignments.
std::string shellValue(const std::string& raw, const std::string& home) {
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && i + 1 < raw.size()) {
            out += raw[++i];
        } else if (raw.compare(i, 7, "${HOME}") == 0) {
            out += home;
            i += 6;
        } else if (raw.compare(i, 5, "$HOME") == 0) {
            out += home;
            i += 4;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '#')) {
            break;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string xdgUserDirFrom(const std::string& name, const std::string& dirsFile, const std::string& home,
                           const char* environment) {
    const std::string key = "XDG_" + name + "_DIR=";
    std::string found = environment ? environment : "";
    std::istringstream in(dirsFile);
    for (std::string line; std::getline(in, line);) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        found = shellValue(line.substr(start + key.size()), home);  // the last assignment wins
    }
    while (found.size() > 1 && found.back() == '/') found.pop_back();
    return !found.empty() && found.front() == '/' ? found : std::string();
}

std::string xdgUserDir(const std::string& name) {
    const char* homeEnv = std::getenv("HOME");
    const std::string home = homeEnv ? homeEnv : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string dir = config && *config == '/' ? config : home.empty() ? "" : home + "/.config";
    std::string text;
    if (!dir.empty()) {
        std::ifstream file(dir + "/user-dirs.dirs");
        std::ostringstream s;
        s << file.rdbuf();
        text = s.str();
    }
    return xdgUserDirFrom(name, text, home, std::getenv(("XDG_" + name + "_DIR").c_str()));
}

}  // namespace host
