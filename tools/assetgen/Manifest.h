#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Specs.h"

namespace assetgen {

// The manifest: every picture and sound of the pack, read from JSON files and expanded.
// Problems are collected as messages; a bad entry is skipped, the rest still loads.
class Manifest final {
public:
    void loadFile(const std::filesystem::path& file, const std::string& shownName);

    const std::vector<PictureSpec>& pictures() const { return _pictures; }
    const std::vector<SoundSpec>& sounds() const { return _sounds; }
    const std::vector<std::string>& errors() const { return _errors; }

    // The text drawn on a picture unless its entry says otherwise.
    static std::string defaultLabel(const std::string& name);
    // The word a player reads on a picture, from the picture's path, unless its entry gives one;
    // empty when none is known.
    static std::string defaultWord(const std::string& name);

private:
    void error(const std::string& where, const std::string& what);
    bool claimName(const std::string& name, const std::string& where);

    std::vector<PictureSpec> _pictures;
    std::vector<SoundSpec> _sounds;
    std::vector<std::string> _errors;
    std::map<std::string, std::string> _owners;  // output name -> where it was declared
};

}  // namespace assetgen
