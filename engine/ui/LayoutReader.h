#pragma once

#include <string>

namespace eng::ui {

class Timeline;
class Widget;

// Reads the layout documents (the ".csb" names: JSON text in this project's own format, see
// assets/FORMATS.md). A bare name is found through the file search paths. A missing,
// malformed or truncated document gives null and one log line; a missing picture inside one
// gives one log line and an empty widget.
class LayoutReader {
public:
    // The root of the document's node tree.
    static Widget* loadNode(const std::string& file);
    // The document's named animations as one timeline, to run on the root that loadNode gave.
    // A document without animations gives a timeline that plays nothing.
    static Timeline* loadTimeline(const std::string& file);

    // The same from text already in memory; `source` names it in log lines, `folder` is where
    // relative pictures are also looked for.
    static Widget* loadNodeFromString(const std::string& text, const std::string& source,
                                      const std::string& folder = "");
    static Timeline* loadTimelineFromString(const std::string& text, const std::string& source);

    // Reads a whole document: its text, or false and one log line. `folder` gets its folder.
    static bool readDocument(const std::string& file, std::string& text, std::string& folder);
};

}  // namespace eng::ui
