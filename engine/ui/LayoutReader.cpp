/*
 * Turns the text of a layout document into a widget tree or a timeline. The file entry points read
 * the text with readDocument and pass it to the matching FromString function, where parseDocument
 * checks the envelope and a LayoutBuilder does the rest. Failures come back as null, and the
 * message is logged at the level that found it, so a caller need not log again. No state is kept
 * between calls.
 */
#include "ui/LayoutReader.h"

#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "ui/LayoutBuilder.h"
#include "ui/Timeline.h"
#include "ui/Widget.h"

namespace eng::ui {

using nlohmann::json;

namespace {

constexpr const char* kFormat = "glimmerholt-layout";
constexpr int kVersion = 1;

// The parsed document, or a discarded value with `error` set.
json parseDocument(const std::string& text, std::string& error) {
    // Caught ahead of the parser, which would reject empty text too, so that the message can tell
    // an empty document from a broken one.
    if (text.empty()) {
        error = "the document is empty";
        return json(json::value_t::discarded);
    }
    // The last argument turns exceptions off, so bad text comes back as a discarded value.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "not valid JSON (broken or cut short)";
        return doc;
    }
    if (!doc.is_object()) {
        error = "the document must be a JSON object";
        return json(json::value_t::discarded);
    }
    // A missing "format" is accepted. The type is tested before get, which throws on a value that
    // is not a string.
    if (auto f = doc.find("format");
        f != doc.end() && (!f->is_string() || f->get<std::string>() != kFormat)) {
        error = std::string("\"format\" must be \"") + kFormat + "\"";
        return json(json::value_t::discarded);
    }
    // Also optional. 1 passes, 2 is refused, and so is 1.0, which the parser stores as a float.
    if (auto v = doc.find("version");
        v != doc.end() && (!v->is_number_integer() || v->get<int>() > kVersion)) {
        error = "\"version\" must be an integer up to " + std::to_string(kVersion);
        return json(json::value_t::discarded);
    }
    // Tests presence alone; whether the root is a usable node is left to the builder.
    if (!doc.contains("root")) {
        error = doc.contains("widgets") ? "a flat widget list: read it with the older reader"
                                        : "the document has no \"root\" node";
        return json(json::value_t::discarded);
    }
    return doc;
}

// Keeps the slash, so a file name can be appended directly: "ui/menu/a.csb" gives "ui/menu/", and
// "a.csb" gives "".
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool LayoutReader::readDocument(const std::string& file, std::string& text, std::string& folder) {
    auto* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(file);
    if (full.empty()) {
        log("layout \"%s\": not found", file.c_str());
        return false;
    }
    // An empty result still counts as read here; the parsers report it as an empty document.
    text = files->getStringFromFile(full);
    folder = folderOf(full);
    return true;
}

Widget* LayoutReader::loadNodeFromString(const std::string& text, const std::string& source,
                                         const std::string& folder) {
    std::string error;
    json doc = parseDocument(text, error);
    if (doc.is_discarded()) {
        log("layout \"%s\": %s", source.c_str(), error.c_str());
        return nullptr;
    }
    LayoutBuilder builder(source, folder);
    // A document whose animations do not fit is as broken as one whose nodes do not.
    if (auto a = doc.find("animations"); a != doc.end()) {
        // Built for the check alone and dropped at the end of the block; loadTimelineFromString
        // builds them again for use.
        std::vector<Timeline::Animation> animations;
        if (!builder.buildAnimations(*a, animations)) {
            log("layout \"%s\": %s", source.c_str(), builder.error().c_str());
            return nullptr;
        }
    }
    // On a non-const value operator[] would insert a null for an absent key, but parseDocument has
    // already made sure of "root".
    Widget* root = builder.buildTree(doc["root"]);
    if (!root) log("layout \"%s\": %s", source.c_str(), builder.error().c_str());
    return root;
}

Timeline* LayoutReader::loadTimelineFromString(const std::string& text, const std::string& source) {
    std::string error;
    json doc = parseDocument(text, error);
    if (doc.is_discarded()) {
        log("timeline \"%s\": %s", source.c_str(), error.c_str());
        return nullptr;
    }
    std::vector<Timeline::Animation> animations;
    if (auto a = doc.find("animations"); a != doc.end()) {
        LayoutBuilder builder(source, "");
        if (!builder.buildAnimations(*a, animations)) {
            log("timeline \"%s\": %s", source.c_str(), builder.error().c_str());
            return nullptr;
        }
    }
    return Timeline::create(std::move(animations));
}

Widget* LayoutReader::loadNode(const std::string& file) {
    std::string text, folder;
    if (!readDocument(file, text, folder)) return nullptr;
    return loadNodeFromString(text, file, folder);
}

Timeline* LayoutReader::loadTimeline(const std::string& file) {
    std::string text, folder;
    if (!readDocument(file, text, folder)) return nullptr;
    return loadTimelineFromString(text, file);
}

}  // namespace eng::ui
