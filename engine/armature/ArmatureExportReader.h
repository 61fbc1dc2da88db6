#pragma once

#include <string>
#include <vector>

namespace eng {

class ArmatureData;

// Reads an armature export (this project's JSON format, described in assets/FORMATS.md).
class ArmatureExportReader final {
public:
    // Every armature of the document, each handed over with one reference. On a problem:
    // false, `out` untouched, and `error` says what and where.
    static bool read(const std::string& text, std::vector<ArmatureData*>& out, std::string& error);
};

}  // namespace eng
