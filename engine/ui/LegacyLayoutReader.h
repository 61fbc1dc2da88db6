#pragma once

#include <string>

namespace eng::ui {

class Widget;

// Reads the older flat layout documents (the reward pop-ups' ".json" files): one list of
// widgets with scalar fields, each naming its parent, instead of a nested tree. It carries the
// same fields as the layout documents and builds the same widgets; it has no animations.
// A missing or malformed document gives null and one log line.
class LegacyLayoutReader {
public:
    static Widget* read(const std::string& file);
    static Widget* readFromString(const std::string& text, const std::string& source,
                                  const std::string& folder = "");
};

}  // namespace eng::ui
