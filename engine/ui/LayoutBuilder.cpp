#include "ui/LayoutBuilder.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "ui/AudioComponent.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ScrollView.h"
#include "ui/Text.h"

namespace eng::ui {

using nlohmann::json;

namespace {

// Deeper trees than this are taken as a broken document.
constexpr int kMaxDepth = 32;

// Refuses infinity as well as non-numbers: a value too large for a float, such as 1e39, becomes
// infinite in the conversion. out may be overwritten even when the result is false.
bool readNumber(const json& v, float& out) {
    if (!v.is_number()) return false;
    out = v.get<float>();
    return std::isfinite(out);
}

// Fails on a wrong length as on a wrong type; a may already hold the first number by then, so
// callers must not use the pair after false.
bool readPair(const json& v, float& a, float& b) {
    return v.is_array() && v.size() == 2 && readNumber(v[0], a) && readNumber(v[1], b);
}

// Takes integers alone, so 255.0 is refused. Unsigned values beyond the int64_t range turn
// negative in the conversion and fail the range check too.
bool readByte(const json& v, uint8_t& out) {
    if (!v.is_number_integer()) return false;
    auto n = v.get<int64_t>();
    if (n < 0 || n > 255) return false;
    out = static_cast<uint8_t>(n);
    return true;
}

// "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a].
bool readColor(const json& v, Color4B& out) {
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        // The fourth part starts at 255, so a colour without alpha is opaque.
        unsigned parts[4] = {0, 0, 0, 255};
        // Walks pairs of digits after the '#': 7 characters give i = 0 to 2, and 9 give 0 to 3.
        // "#ff8000" becomes 255, 128, 0 with alpha 255.
        for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
            unsigned value = 0;
            for (size_t j = 1 + i * 2; j < 3 + i * 2; ++j) {
                char c = s[j];
                int d = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
                if (d < 0) return false;
                value = value * 16 + static_cast<unsigned>(d);
            }
            parts[i] = value;
        }
        out = Color4B(static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]),
                      static_cast<uint8_t>(parts[2]), static_cast<uint8_t>(parts[3]));
        return true;
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
    uint8_t c[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < v.size(); ++i)
        if (!readByte(v[i], c[i])) return false;
    out = Color4B(c[0], c[1], c[2], c[3]);
    return true;
}

// The horizontal flag picks the words for the two ends: "left" is accepted on the horizontal axis
// and refused on the vertical one, where Start is "bottom". out stays unchanged for an unknown
// word.
bool readAlign(const json& v, bool horizontal, Widget::Align& out) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (s == "none")
        out = Widget::Align::None;
    else if (s == (horizontal ? "left" : "bottom"))
        out = Widget::Align::Start;
    else if (s == "center")
        out = Widget::Align::Center;
    else if (s == (horizontal ? "right" : "top"))
        out = Widget::Align::End;
    else if (s == "stretch")
        out = Widget::Align::Stretch;
    else
        return false;
    return true;
}

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

LayoutBuilder::LayoutBuilder(std::string source, std::string folder)
    : _source(std::move(source)), _folder(std::move(folder)) {
    // The slash lets picture join folder and name by plain concatenation; an empty folder stays
    // empty and turns the folder lookup off.
    if (!_folder.empty() && _folder.back() != '/') _folder += '/';
}

// Keeps the first message, since it names the innermost place that broke; later ones are dropped.
// It returns false so that bool methods can fail and leave in one statement.
bool LayoutBuilder::fail(const std::string& where, const std::string& what) {
    if (_error.empty()) _error = where + ": " + what;
    return false;
}

// Resolves a name as written first and then inside the layout's folder, unless it is absolute. An
// unknown picture gives an empty path and not an error, so the rest of the layout still builds.
std::string LayoutBuilder::picture(const std::string& name) {
    if (name.empty()) return "";
    auto* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(name);
    if (full.empty() && !_folder.empty() && !files->isAbsolutePath(name))
        full = files->fullPathForFilename(_folder + name);
    if (full.empty() && _missing.insert(name).second)
        log("layout %s: picture \"%s\" not found; its widget stays empty", _source.c_str(), name.c_str());
    return full;
}

// Builds the nodes first and marks them in a second walk, so the designed values are taken when
// the tree is complete. Null means failure, with the reason in _error.
Widget* LayoutBuilder::buildTree(const json& root) {
    _error.clear();
    Node* node = build(root, 0, "root");
    if (!node) return nullptr;
    auto* widget = dynamic_cast<Widget*>(node);
    if (!widget) {
        fail("root", "an audio node cannot be the root");
        return nullptr;
    }
    // Designed values are those of the document, before any layout pass.
    std::function<void(Node*)> mark = [&](Node* n) {
        if (auto* w = dynamic_cast<Widget*>(n)) w->markDesigned();
        for (Node* c : n->getChildren()) mark(c);
    };
    mark(widget);
    return widget;
}

// Recursive step for one node and its subtree. Any null from below is passed straight up, so a
// single broken child fails the whole tree; the message has been stored by then.
Node* LayoutBuilder::build(const json& desc, int depth, const std::string& where) {
    // The root is depth 0, so 32 is the deepest level accepted. The limit also bounds the
    // recursion of this method and of the marking walk.
    if (depth > kMaxDepth) {
        fail(where, "nodes nest deeper than " + std::to_string(kMaxDepth));
        return nullptr;
    }
    if (!desc.is_object()) {
        fail(where, "a node must be an object");
        return nullptr;
    }
    std::string kind = "node";
    if (auto it = desc.find("kind"); it != desc.end()) {
        if (!it->is_string()) {
            fail(where, "\"kind\" must be a string");
            return nullptr;
        }
        kind = it->get<std::string>();
    }
    Node* node = nullptr;
    if (kind == "node")
        node = Widget::create();
    else if (kind == "panel")
        node = Layout::create();
    else if (kind == "button")
        node = Button::create();
    else if (kind == "checkbox")
        node = CheckBox::create();
    else if (kind == "image")
        node = ImageView::create();
    else if (kind == "text")
        node = Text::create();
    else if (kind == "scrollview")
        node = ScrollView::create();
    else if (kind == "audio")
        node = AudioComponent::create();
    else {
        fail(where, "unknown kind " + inQuotes(kind));
        return nullptr;
    }
    if (!node) {
        fail(where, "cannot make a " + kind);
        return nullptr;
    }
    // The name is set before the other properties so that their error messages can include it.
    if (auto it = desc.find("name"); it != desc.end()) {
        if (!it->is_string()) {
            fail(where, "\"name\" must be a string");
            return nullptr;
        }
        node->setName(it->get<std::string>());
    }
    // Messages carry the path from the root, for example: root "menu" > child 2 "ok".
    std::string here = node->getName().empty() ? where : where + " " + inQuotes(node->getName());
    // applyKind goes first: its pictures may set the size, which an explicit "size" in applyCommon
    // then replaces.
    if (!applyKind(node, kind, desc, here) || !applyCommon(node, desc, here)) return nullptr;

    if (auto it = desc.find("children"); it != desc.end()) {
        if (!it->is_array()) {
            fail(here, "\"children\" must be an array");
            return nullptr;
        }
        if (kind == "audio" && !it->empty()) {
            fail(here, "an audio node has no children");
            return nullptr;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            const json& c = (*it)[i];
            Node* child = build(c, depth + 1, here + " > child " + std::to_string(i));
            if (!child) return nullptr;
            int z = 0;
            // build has already checked that c is an object and, through applyCommon, that "z" is
            // an integer, so this read needs no test of its own. Without "z" the child gets 0.
            if (auto zit = c.find("z"); zit != c.end()) z = zit->get<int>();
            node->addChild(child, z);
        }
    }
    return node;
}

bool LayoutBuilder::applyKind(Node* node, const std::string& kind, const json& desc,
                              const std::string& where) {
    auto str = [&](const json& obj, const char* key, std::string& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_string()) return fail(where, inQuotes(key) + " must be a string");
        out = it->get<std::string>();
        return true;
    };
    auto boolean = [&](const char* key, bool& out) {
        auto it = desc.find(key);
        if (it == desc.end()) return true;
        if (!it->is_boolean()) return fail(where, inQuotes(key) + " must be true or false");
        out = it->get<bool>();
        return true;
    };
    auto positive = [&](const char* key, float& out) {
        auto it = desc.find(key);
        if (it == desc.end()) return true;
        if (!readNumber(*it, out) || out <= 0)
            return fail(where, inQuotes(key) + " must be a number above 0");
        return true;
    };
    auto color = [&](const char* key, Color4B& out, bool& given) {
        auto it = desc.find(key);
        given = it != desc.end();
        if (given && !readColor(*it, out))
            return fail(where, inQuotes(key) + " must be \"#rrggbb[aa]\" or [r, g, b(, a)]");
        return true;
    };

    std::string normal, pressed, disabled, background, cross, image;
    if (auto it = desc.find("textures"); it != desc.end()) {
        if (!it->is_object()) return fail(where, "\"textures\" must be an object");
        if (!str(*it, "normal", normal) || !str(*it, "pressed", pressed) || !str(*it, "disabled", disabled) ||
            !str(*it, "background", background) || !str(*it, "cross", cross) || !str(*it, "image", image))
            return false;
    }

    if (kind == "button") {
        auto* b = static_cast<Button*>(node);
        b->loadTextures(picture(normal), picture(pressed), picture(disabled));
        if (!normal.empty()) b->setNormalPictureMissing();
        std::string title;
        float titleSize = 0;
        Color4B titleColor;
        bool hasColor = false;
        if (!str(desc, "title", title) || !positive("titleFontSize", titleSize) ||
            !color("titleColor", titleColor, hasColor))
            return false;
        if (!title.empty()) b->setTitleText(title);
        if (titleSize > 0) b->setTitleFontSize(titleSize);
        if (hasColor) b->setTitleColor(titleColor);
    } else if (kind == "checkbox") {
        auto* c = static_cast<CheckBox*>(node);
        c->loadTextureBackground(picture(background));
        c->loadTextureCross(picture(cross));
        bool selected = false;
        if (!boolean("selected", selected)) return false;
        c->setSelected(selected);
    } else if (kind == "image") {
        static_cast<ImageView*>(node)->loadTexture(picture(image));
    } else if (kind == "text") {
        auto* t = static_cast<Text*>(node);
        std::string text, font;
        float size = 0;
        Color4B textColor;
        bool hasColor = false;
        if (!str(desc, "text", text) || !str(desc, "font", font) || !positive("fontSize", size) ||
            !color("textColor", textColor, hasColor))
            return false;
        if (size > 0) t->setFontSize(size);
        if (!font.empty()) t->setFontName(font);
        if (hasColor) t->setTextColor(textColor);
        t->setString(text);
    } else if (kind == "panel" || kind == "scrollview") {
        auto* l = static_cast<Layout*>(node);
        Color4B bg;
        bool hasBg = false;
        bool clipping = kind == "scrollview";
        if (!color("backgroundColor", bg, hasBg) || !boolean("clipping", clipping)) return false;
        if (hasBg) l->setBackgroundColor(bg);
        if (!image.empty()) l->setBackgroundImage(picture(image));
        l->setClippingEnabled(clipping);
        if (kind == "scrollview") {
            auto* s = static_cast<ScrollView*>(node);
            std::string direction = "vertical";
            bool bounce = false, bar = true;
            if (!str(desc, "direction", direction) || !boolean("bounce", bounce) ||
                !boolean("scrollBar", bar))
                return false;
            if (direction == "vertical")
                s->setDirection(ScrollView::Direction::VERTICAL);
            else if (direction == "horizontal")
                s->setDirection(ScrollView::Direction::HORIZONTAL);
            else if (direction == "both")
                s->setDirection(ScrollView::Direction::BOTH);
            else if (direction == "none")
                s->setDirection(ScrollView::Direction::NONE);
            else
                return fail(where, "\"direction\" must be vertical, horizontal, both or none");
            s->setBounceEnabled(bounce);
            s->setScrollBarEnabled(bar);
        }
    } else if (kind == "audio") {
        auto* a = static_cast<AudioComponent*>(node);
        std::string sound;
        bool loop = false;
        if (!str(desc, "sound", sound) || !boolean("loop", loop)) return false;
        if (sound.empty()) return fail(where, "an audio node needs a \"sound\"");
        a->setFile(sound);
        a->setLoop(loop);
    }
    return true;
}

// Applies the keys shared by the kinds. The helpers return 1, 0 or -1 because absent and broken
// must be told apart: an absent key must not reach the setter, or it would overwrite what
// applyKind or the node's constructor set.
bool LayoutBuilder::applyCommon(Node* node, const json& desc, const std::string& where) {
    float a = 0, b = 0;
    auto pair = [&](const char* key) -> int {  // 1 read, 0 absent, -1 broken
        auto it = desc.find(key);
        if (it == desc.end()) return 0;
        if (!readPair(*it, a, b)) {
            fail(where, inQuotes(key) + " must be two numbers");
            return -1;
        }
        return 1;
    };
    auto boolean = [&](const char* key, bool& out) -> int {
        auto it = desc.find(key);
        if (it == desc.end()) return 0;
        if (!it->is_boolean()) {
            fail(where, inQuotes(key) + " must be true or false");
            return -1;
        }
        out = it->get<bool>();
        return 1;
    };

    // Just checked here; the parent's build passes it to addChild. On the root it has no effect.
    if (auto it = desc.find("z"); it != desc.end() && !it->is_number_integer())
        return fail(where, "\"z\" must be an integer");
    if (auto it = desc.find("tag"); it != desc.end()) {
        if (!it->is_number_integer()) return fail(where, "\"tag\" must be an integer");
        node->setTag(it->get<int>());
    }

    auto* widget = dynamic_cast<Widget*>(node);
    int r = pair("size");
    if (r < 0) return false;
    if (r > 0) {
        if (a < 0 || b < 0) return fail(where, "\"size\" must not be negative");
        // Auto size goes off first, or a picture loaded later would replace the given size.
        if (widget) widget->setAutoSize(false);
        node->setContentSize(Size(a, b));
    }
    if (auto* s = dynamic_cast<ScrollView*>(node)) {
        if ((r = pair("innerSize")) < 0) return false;
        if (r > 0) s->setInnerContainerSize(Size(a, b));
    }
    if ((r = pair("anchor")) < 0) return false;
    if (r > 0) node->setAnchorPoint(Vec2(a, b));
    if ((r = pair("position")) < 0) return false;
    if (r > 0) node->setPosition(Vec2(a, b));
    if (auto it = desc.find("scale"); it != desc.end()) {
        if (readNumber(*it, a))
            node->setScale(a);
        else if (readPair(*it, a, b))
            node->setScale(a, b);
        else
            return fail(where, "\"scale\" must be a number or two numbers");
    }
    if (auto it = desc.find("rotation"); it != desc.end()) {
        if (!readNumber(*it, a)) return fail(where, "\"rotation\" must be a number");
        node->setRotation(a);
    }
    bool flag = false;
    if ((r = boolean("visible", flag)) < 0) return false;
    if (r > 0) node->setVisible(flag);
    if (auto it = desc.find("opacity"); it != desc.end()) {
        uint8_t o = 0;
        if (!readByte(*it, o)) return fail(where, "\"opacity\" must be an integer from 0 to 255");
        node->setOpacity(o);
    }
    if ((r = boolean("cascadeOpacity", flag)) < 0) return false;
    if (r > 0) node->setCascadeOpacityEnabled(flag);
    if (auto it = desc.find("color"); it != desc.end()) {
        Color4B c;
        if (!readColor(*it, c)) return fail(where, "\"color\" must be \"#rrggbb\" or [r, g, b]");
        // Alpha is dropped: transparency comes from "opacity".
        node->setColor(Color3B(c.r, c.g, c.b));
    }

    // Audio nodes stop here, so the widget keys below are neither applied nor checked for them.
    if (!widget) return true;
    if ((r = boolean("enabled", flag)) < 0) return false;
    if (r > 0) widget->setEnabled(flag);
    if ((r = boolean("touchEnabled", flag)) < 0) return false;
    if (r > 0) widget->setTouchEnabled(flag);
    if ((r = boolean("swallow", flag)) < 0) return false;
    if (r > 0) widget->setSwallowTouches(flag);
    if (auto it = desc.find("align"); it != desc.end()) {
        // An axis left out stays None, so an object with just "h" sets no vertical alignment.
        Widget::Align h = Widget::Align::None, v = Widget::Align::None;
        if (!it->is_object()) return fail(where, "\"align\" must be an object");
        if (auto hit = it->find("h"); hit != it->end() && !readAlign(*hit, true, h))
            return fail(where, "\"align\".\"h\" must be none, left, center, right or stretch");
        if (auto vit = it->find("v"); vit != it->end() && !readAlign(*vit, false, v))
            return fail(where, "\"align\".\"v\" must be none, bottom, center, top or stretch");
        widget->setLayoutAlign(h, v);
    }
    return true;
}

// On failure out may hold the animations finished before the broken one, so callers must go by the
// return value. json keeps object members sorted by key, so the animations come out in name order
// and not in document order.
bool LayoutBuilder::buildAnimations(const json& animations, std::vector<Timeline::Animation>& out) {
    _error.clear();
    out.clear();
    if (!animations.is_object()) return fail("animations", "must be an object of named animations");
    for (auto it = animations.begin(); it != animations.end(); ++it) {
        std::string where = "animation " + inQuotes(it.key());
        const json& desc = it.value();
        if (!desc.is_object()) return fail(where, "must be an object");
        Timeline::Animation anim;
        anim.name = it.key();
        auto tracks = desc.find("tracks");
        if (tracks == desc.end() || !tracks->is_array()) return fail(where, "needs a \"tracks\" array");
        double end = 0;
        for (size_t i = 0; i < tracks->size(); ++i) {
            Timeline::Track track;
            if (!buildTrack((*tracks)[i], where + " > track " + std::to_string(i), track)) return false;
            // buildTrack accepts no track without keys and demands time order, so back() exists
            // and is the track's latest time.
            end = std::max(end, track.keys.back().time);
            anim.tracks.push_back(std::move(track));
        }
        anim.duration = end;
        if (auto d = desc.find("duration"); d != desc.end()) {
            float seconds = 0;
            if (!readNumber(*d, seconds) || seconds < 0)
                return fail(where, "\"duration\" must be seconds, 0 or more");
            // A given duration can lengthen the animation but not cut keys off: with the last key
            // at 1.5, a duration of 1 gives 1.5 and 2 gives 2.
            anim.duration = std::max(end, static_cast<double>(seconds));
        }
        out.push_back(std::move(anim));
    }
    return true;
}

// Reads the property before the keys, because it decides which shape a key's "value" must have.
// The node name is stored without checking that such a node exists.
bool LayoutBuilder::buildTrack(const json& desc, const std::string& where, Timeline::Track& out) {
    if (!desc.is_object()) return fail(where, "must be an object");
    auto node = desc.find("node");
    if (node == desc.end() || !node->is_string() || node->get_ref<const std::string&>().empty())
        return fail(where, "needs a \"node\" name");
    out.node = node->get<std::string>();
    auto prop = desc.find("property");
    if (prop == desc.end() || !prop->is_string()) return fail(where, "needs a \"property\"");
    const std::string& p = prop->get_ref<const std::string&>();
    if (p == "position")
        out.property = Timeline::Property::Position;
    else if (p == "scale")
        out.property = Timeline::Property::Scale;
    else if (p == "rotation")
        out.property = Timeline::Property::Rotation;
    else if (p == "opacity")
        out.property = Timeline::Property::Opacity;
    else if (p == "visible")
        out.property = Timeline::Property::Visible;
    else
        return fail(where, "unknown property " + inQuotes(p));
    auto keys = desc.find("keys");
    if (keys == desc.end() || !keys->is_array() || keys->empty())
        return fail(where, "needs a non-empty \"keys\" array");
    for (size_t i = 0; i < keys->size(); ++i) {
        const json& k = (*keys)[i];
        std::string at = where + " > key " + std::to_string(i);
        if (!k.is_object()) return fail(at, "must be an object");
        Timeline::Key key;
        float t = 0;
        auto tit = k.find("t");
        if (tit == k.end() || !readNumber(*tit, t) || t < 0)
            return fail(at, "needs a time \"t\" in seconds, 0 or more");
        key.time = t;
        // Equal times pass, so two keys may share a moment; going back in time does not.
        if (!out.keys.empty() && key.time < out.keys.back().time)
            return fail(at, "keys must be in time order");
        auto v = k.find("value");
        if (v == k.end()) return fail(at, "needs a \"value\"");
        bool ok = false;
        switch (out.property) {
            case Timeline::Property::Position:
                ok = readPair(*v, key.a, key.b);
                break;
            case Timeline::Property::Scale:
                ok = readPair(*v, key.a, key.b);
                if (!ok && readNumber(*v, key.a)) {
                    key.b = key.a;
                    ok = true;
                }
                break;
            case Timeline::Property::Rotation:
                ok = readNumber(*v, key.a);
                break;
            case Timeline::Property::Opacity: {
                uint8_t o = 0;
                ok = readByte(*v, o);
                // Stored on the 0 to 255 scale, not as a fraction.
                key.a = o;
                break;
            }
            case Timeline::Property::Visible:
                ok = v->is_boolean();
                // Booleans travel as 1 or 0, since a key holds numbers.
                if (ok) key.a = v->get<bool>() ? 1.0f : 0.0f;
                break;
        }
        if (!ok) return fail(at, "\"value\" does not fit the property " + inQuotes(p));
        if (auto e = k.find("ease"); e != k.end()) {
            // A value that is not a string becomes an empty name and so ends in the error below,
            // while an absent "ease" keeps the key's default.
            std::string name = e->is_string() ? e->get<std::string>() : "";
            if (name == "linear")
                key.ease = Timeline::Ease::Linear;
            else if (name == "in")
                key.ease = Timeline::Ease::In;
            else if (name == "out")
                key.ease = Timeline::Ease::Out;
            else if (name == "inout")
                key.ease = Timeline::Ease::InOut;
            else
                return fail(at, "\"ease\" must be linear, in, out or inout");
        }
        out.keys.push_back(key);
    }
    return true;
}

}  // namespace eng::ui
