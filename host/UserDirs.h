#pragma once

#include <string>

namespace host {

// A user folder as `xdg-user-dir NAME` gives it: XDG_<NAME>_DIR as the user-dirs file sets it
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs), which wins over the same
// variable in the environment. Empty when neither names an absolute folder.
std::string xdgUserDir(const std::string& name);

// The same from given inputs: the file's text, the home folder and the environment's value
// (null when unset).
std::string xdgUserDirFrom(const std::string& name, const std::string& dirsFile, const std::string& home,
                           const char* environment);

}  // namespace host
