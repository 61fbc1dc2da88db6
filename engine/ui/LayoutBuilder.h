#pragma once

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ui/Timeline.h"

namespace eng {
class Node;
}

namespace eng::ui {

class Widget;

// Turns the parsed node and animation descriptions of a layout document into widgets and
// timeline animations. Both readers (the layout documents and the older flat ones) end here.
// A description that does not fit the format fails the whole build with one message, read
// through error(); a picture that cannot be found is logged once and leaves its widget empty.
class LayoutBuilder {
public:
    // `source` names the document in messages; `folder` (may be empty) is where its relative
    // pictures are looked for when the search paths do not have them.
    LayoutBuilder(std::string source, std::string folder);

    // The root widget, or null (see error()). Every widget is marked as designed.
    Widget* buildTree(const nlohmann::json& root);
    // The "animations" object of a document; false (see error()) when it does not fit.
    bool buildAnimations(const nlohmann::json& animations, std::vector<Timeline::Animation>& out);

    const std::string& error() const { return _error; }

private:
    Node* build(const nlohmann::json& desc, int depth, const std::string& where);
    bool applyCommon(Node* node, const nlohmann::json& desc, const std::string& where);
    bool applyKind(Node* node, const std::string& kind, const nlohmann::json& desc, const std::string& where);
    bool buildTrack(const nlohmann::json& desc, const std::string& where, Timeline::Track& out);
    // The full path of a picture, or "" (logged once per document) when it is nowhere.
    std::string picture(const std::string& name);
    bool fail(const std::string& where, const std::string& what);

    std::string _source;
    std::string _folder;
    std::string _error;
    std::set<std::string> _missing;
};

}  // namespace eng::ui
