/*
 * Rewrites a flat widget list as the nested tree that LayoutBuilder understands, then lets it
 * build the widgets. Each entry goes through convert, which renames and groups its fields, and
 * nest hangs the results under their parents by name. Errors in the list itself are found here and
 * errors in field values by the builder; either way readFromString logs one line and returns null.
 */
#include "ui/LegacyLayoutReader.h"

#include <functional>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "ui/LayoutBuilder.h"
#include "ui/LayoutReader.h"
#include "ui/Widget.h"

namespace eng::ui {

using nlohmann::json;

namespace {

// Fields that mean the same in both formats.
const char* const kSameFields[] = {"name",
                                   "kind",
                                   "z",
                                   "tag",
                                   "rotation",
                                   "visible",
                                   "enabled",
                                   "touchEnabled",
                                   "swallow",
                                   "opacity",
                                   "cascadeOpacity",
                                   "color",
                                   "text",
                                   "fontSize",
                                   "font",
                                   "textColor",
                                   "selected",
                                   "sound",
                                   "loop",
                                   "backgroundColor",
                                   "clipping",
                                   "direction",
                                   "bounce",
                                   "scrollBar",
                                   "title",
                                   "titleFontSize",
                                   "titleColor"};
// Flat in the old entries, gathered under one "textures" object by convert.
const char* const kTextureFields[] = {"normal", "pressed", "disabled", "background", "cross", "image"};

// Tells the kinds whose default anchor is the corner from those anchored at the centre. A missing
// kind, or one that is not a string, counts as centred.
bool panelLike(const json& w) {
    auto k = w.find("kind");
    return k != w.end() && k->is_string() && (*k == "panel" || *k == "scrollview");
}

// Two scalar fields as one pair; a missing half takes its default.
void pair(const json& w, json& out, const char* a, const char* b, const char* to, float da, float db) {
    // With both halves missing nothing is written, so the builder sees the field as absent. With
    // only "x": 10 the position becomes [10, 0]. Values are copied unchecked, whatever their type.
    if (!w.contains(a) && !w.contains(b)) return;
    out[to] = json::array({w.contains(a) ? w[a] : json(da), w.contains(b) ? w[b] : json(db)});
}

// One flat entry as a node of the layout format, without its children.
json convert(const json& w) {
    json out = json::object();
    for (const char* f : kSameFields)
        if (auto it = w.find(f); it != w.end()) out[f] = *it;
    for (const char* f : kTextureFields)
        if (auto it = w.find(f); it != w.end()) out["textures"][f] = *it;
    // Matters only when one half of the anchor is given: "anchorX": 1 alone becomes [1, 0.5] on a
    // button but [1, 0] on a panel.
    float anchor = panelLike(w) ? 0.0f : 0.5f;
    pair(w, out, "x", "y", "position", 0, 0);
    pair(w, out, "width", "height", "size", 0, 0);
    pair(w, out, "anchorX", "anchorY", "anchor", anchor, anchor);
    pair(w, out, "scaleX", "scaleY", "scale", 1, 1);
    pair(w, out, "innerWidth", "innerHeight", "innerSize", 0, 0);
    // Indexing by key turns the absent "align" into an object on first use, so an entry with
    // neither field gets no "align" at all.
    if (w.contains("alignH")) out["align"]["h"] = w["alignH"];
    if (w.contains("alignV")) out["align"]["v"] = w["alignV"];
    return out;
}

// The nested tree of a flat list, or a discarded value with `error` set.
json nest(const json& doc, std::string& error) {
    // Works in two passes: the first checks and converts the entries and records who belongs to
    // whom by index, the second moves the nodes together. Nothing is moved until the whole list
    // has passed.
    auto list = doc.find("widgets");
    if (list == doc.end() || !list->is_array() || list->empty()) {
        error = "needs a non-empty \"widgets\" list";
        return json(json::value_t::discarded);
    }
    std::vector<json> nodes;
    // For each entry, the indices of its children in list order.
    std::vector<std::vector<size_t>> children(list->size());
    std::map<std::string, size_t> latest;  // a name's latest entry so far
    for (size_t i = 0; i < list->size(); ++i) {
        const json& w = (*list)[i];
        std::string where = "widget " + std::to_string(i);
        if (!w.is_object()) {
            error = where + ": must be an object";
            return json(json::value_t::discarded);
        }
        auto parent = w.find("parent");
        if (i == 0 && parent != w.end()) {
            error = where + ": the first widget is the root and has no parent";
            return json(json::value_t::discarded);
        }
        if (i > 0) {
            if (parent == w.end() || !parent->is_string()) {
                error = where + ": needs the \"parent\" name of an earlier widget";
                return json(json::value_t::discarded);
            }
            // The entry's own name is registered only further down, so it cannot be its own
            // parent, and a parent's index is always below the child's. With two earlier entries
            // called "row", the later one gets the child.
            auto p = latest.find(parent->get<std::string>());
            if (p == latest.end()) {
                error = where + ": parent \"" + parent->get<std::string>() + "\" is not an earlier widget";
                return json(json::value_t::discarded);
            }
            children[p->second].push_back(i);
        }
        // "parent" is not among the copied fields, so it ends here. One node is pushed per entry,
        // which keeps indices in nodes and in the list equal.
        nodes.push_back(convert(w));
        if (auto n = w.find("name"); n != w.end() && n->is_string()) latest[n->get<std::string>()] = i;
    }
    // Parents come before their children, so the last entries are complete first.
    for (size_t i = nodes.size(); i-- > 0;) {
        // A leaf gets no "children" key.
        if (children[i].empty()) continue;
        json kids = json::array();
        // The order of the list is kept among siblings. For a chain 0, 1, 2, step 1 takes node 2
        // and step 0 then takes node 1 with 2 already inside; going upwards, node 1 would be moved
        // away before it had its child.
        for (size_t c : children[i]) kids.push_back(std::move(nodes[c]));
        nodes[i]["children"] = std::move(kids);
    }
    // Every other entry has an earlier parent, so following parents ends at entry 0 and the whole
    // tree hangs below it.
    return std::move(nodes[0]);
}

}  // namespace

Widget* LegacyLayoutReader::readFromString(const std::string& text, const std::string& source,
                                           const std::string& folder) {
    // Parsing without exceptions: broken text gives a discarded value, the same one used for empty
    // text, and the two are told apart below only for the message.
    json doc = text.empty() ? json(json::value_t::discarded) : json::parse(text, nullptr, false);
    std::string error;
    if (doc.is_discarded())
        error = text.empty() ? "the document is empty" : "not valid JSON (broken or cut short)";
    else if (!doc.is_object())
        error = "the document must be a JSON object";
    // nest runs only on a sound object and reports through the same error string, so the single
    // test below covers both stages. After a failure root is not used.
    json root = error.empty() ? nest(doc, error) : json();
    if (!error.empty()) {
        log("layout \"%s\": %s", source.c_str(), error.c_str());
        return nullptr;
    }
    LayoutBuilder builder(source, folder);
    Widget* widget = builder.buildTree(root);
    if (!widget) log("layout \"%s\": %s", source.c_str(), builder.error().c_str());
    return widget;
}

Widget* LegacyLayoutReader::read(const std::string& file) {
    std::string text, folder;
    if (!LayoutReader::readDocument(file, text, folder)) return nullptr;
    return readFromString(text, file, folder);
}

}  // namespace eng::ui
