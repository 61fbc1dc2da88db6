/*
 * Turns the text of a JSON export into ArmatureData objects, checking structure, types, ranges and
 * cross references on the way. The work runs from the document to each armature, first its bones
 * with their displays, then its movements with their tracks. Bones come first because tracks and
 * their display indexes are checked against the finished bone list. The readers share one Context,
 * whose first error ends the parse. The objects are created only after the last armature has
 * passed, so a failure leaves nothing to release.
 */
#include "armature/ArmatureExportReader.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "armature/ArmatureData.h"

namespace eng {

namespace {

using json = nlohmann::json;

constexpr int kFormatVersion = 1;

// Collects the first problem; every reader below returns false once one is found.
struct Context {
    std::string error;
    // Returns false so a reader can record the problem and give up in one statement. The message
    // is never empty, since it contains at least the separator, which lets read() detect a failure
    // from the error text alone.
    bool fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = where + ": " + what;
        return false;
    }
};

// Null means the key is absent. A key with the JSON value null is present, so it reaches the
// caller's type check and is refused there rather than treated as left out.
const json* member(const json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// An absent field is success and leaves `out` alone, so the caller sets the default before the
// call. The bool and string readers follow the same rule.
bool readNumber(Context& cx, const std::string& where, const json& obj, const char* key, float& out) {
    const json* v = member(obj, key);
    if (!v) return true;
    if (!v->is_number()) return cx.fail(where, std::string("\"") + key + "\" must be a number");
    out = v->get<float>();
    return true;
}

bool readBool(Context& cx, const std::string& where, const json& obj, const char* key, bool& out) {
    const json* v = member(obj, key);
    if (!v) return true;
    if (!v->is_boolean()) return cx.fail(where, std::string("\"") + key + "\" must be true or false");
    out = v->get<bool>();
    return true;
}

bool readString(Context& cx, const std::string& where, const json& obj, const char* key, std::string& out) {
    const json* v = member(obj, key);
    if (!v) return true;
    if (!v->is_string()) return cx.fail(where, std::string("\"") + key + "\" must be a string");
    out = v->get<std::string>();
    return true;
}

bool readName(Context& cx, const std::string& where, const json& obj, std::string& out) {
    const json* v = member(obj, "name");
    if (!v || !v->is_string() || v->get_ref<const std::string&>().empty())
        return cx.fail(where, "needs a non-empty \"name\"");
    out = v->get<std::string>();
    return true;
}

// x, y, scaleX, scaleY (or scale for both), rotation; absent fields keep what `t` holds.
bool readTransform(Context& cx, const std::string& where, const json& obj, BoneTransform& t) {
    float scale = 0;
    bool hasScale = member(obj, "scale") != nullptr;
    if (!readNumber(cx, where, obj, "scale", scale)) return false;
    // The shared scale goes in before scaleX and scaleY are read, so a single axis can override
    // it: scale 2 with scaleY 3 gives 2 and 3.
    if (hasScale) t.scaleX = t.scaleY = scale;
    return readNumber(cx, where, obj, "x", t.x) && readNumber(cx, where, obj, "y", t.y) &&
           readNumber(cx, where, obj, "scaleX", t.scaleX) && readNumber(cx, where, obj, "scaleY", t.scaleY) &&
           readNumber(cx, where, obj, "rotation", t.rotation);
}

bool readBlend(Context& cx, const std::string& where, const json& v, BlendFunc& out) {
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "normal")
            out = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        else if (s == "premultiplied")
            out = BlendFunc::ALPHA_PREMULTIPLIED;
        else if (s == "additive")
            out = BlendFunc::ADDITIVE;
        else
            return cx.fail(where, "unknown blend \"" + s + "\"");
        return true;
    }
    // nlohmann stores parsed integers without a minus sign as unsigned, so this takes [1, 0] but
    // refuses a negative or fractional factor.
    if (v.is_array() && v.size() == 2 && v[0].is_number_unsigned() && v[1].is_number_unsigned()) {
        out = BlendFunc{v[0].get<uint32_t>(), v[1].get<uint32_t>()};
        return true;
    }
    return cx.fail(where, "\"blend\" must be normal, premultiplied, additive or [source, destination]");
}

bool readDisplay(Context& cx, const std::string& where, const json& v, DisplayData& d) {
    if (!v.is_object()) return cx.fail(where, "a display must be an object");
    if (!readString(cx, where, v, "picture", d.picture) || !readTransform(cx, where, v, d.transform))
        return false;
    if (const json* size = member(v, "size")) {
        if (!size->is_array() || size->size() != 2 || !(*size)[0].is_number() || !(*size)[1].is_number() ||
            (*size)[0].get<float>() < 0 || (*size)[1].get<float>() < 0)
            return cx.fail(where, "\"size\" must be [width, height]");
        d.size = Size((*size)[0].get<float>(), (*size)[1].get<float>());
    }
    // Without a picture the size is all that gives the display an extent. The test is on the key's
    // presence, so [0, 0] counts as a size.
    if (d.picture.empty() && !member(v, "size")) return cx.fail(where, "needs a \"picture\" or a \"size\"");
    if (const json* anchor = member(v, "anchor")) {
        if (!anchor->is_array() || anchor->size() != 2 || !(*anchor)[0].is_number() ||
            !(*anchor)[1].is_number())
            return cx.fail(where, "\"anchor\" must be [x, y]");
        d.anchor = Vec2((*anchor)[0].get<float>(), (*anchor)[1].get<float>());
    }
    float opacity = 255;
    if (!readNumber(cx, where, v, "opacity", opacity) || !readBool(cx, where, v, "visible", d.visible))
        return false;
    if (opacity < 0 || opacity > 255) return cx.fail(where, "\"opacity\" must be 0 to 255");
    // Rounds to the nearest step: 127.5 becomes 128 and 127.4 becomes 127. The top value 255 turns
    // into 255.5 and truncates back to 255, so it still fits the byte.
    d.opacity = static_cast<uint8_t>(opacity + 0.5f);
    if (const json* blend = member(v, "blend")) {
        d.hasBlend = true;
        if (!readBlend(cx, where, *blend, d.blend)) return false;
    }
    return true;
}

bool readBone(Context& cx, const std::string& armature, const json& v, std::vector<BoneData>& bones) {
    std::string where = "armature \"" + armature + "\" bone " + std::to_string(bones.size());
    if (!v.is_object()) return cx.fail(where, "a bone must be an object");
    BoneData b;
    if (!readName(cx, where, v, b.name)) return false;
    where = "armature \"" + armature + "\" bone \"" + b.name + "\"";
    for (const auto& other : bones)
        if (other.name == b.name) return cx.fail(where, "defined twice");
    if (!readString(cx, where, v, "parent", b.parentName) || !readTransform(cx, where, v, b)) return false;
    // Only bones already in the list can be a parent. That rules out cycles and a bone being its
    // own parent, and gives every parent a lower index than its children: in a chain root, arm,
    // hand the arm gets parent 0 and the hand parent 1. Code that walks the list in order meets
    // parents first.
    if (!b.parentName.empty()) {
        auto it = std::find_if(bones.begin(), bones.end(),
                               [&](const BoneData& o) { return o.name == b.parentName; });
        if (it == bones.end())
            return cx.fail(where, "parent \"" + b.parentName + "\" is not an earlier bone");
        b.parent = static_cast<int>(it - bones.begin());
    }
    if (const json* displays = member(v, "displays")) {
        if (!displays->is_array()) return cx.fail(where, "\"displays\" must be an array");
        for (const auto& d : *displays) {
            DisplayData data;
            if (!readDisplay(cx, where + " display " + std::to_string(b.displays.size()), d, data))
                return false;
            b.displays.push_back(std::move(data));
        }
    }
    // With no "display" field the first display is chosen, or none when the bone has no displays.
    // The value is read as a float, so the check that follows can refuse fractions such as 1.5;
    // with two displays -1, 0 and 1 pass.
    float display = b.displays.empty() ? -1 : 0;
    if (!readNumber(cx, where, v, "display", display)) return false;
    if (display != static_cast<int>(display) || display < -1 ||
        display >= static_cast<float>(b.displays.size()))
        return cx.fail(where, "\"display\" must be -1 or the index of one of its displays");
    b.display = static_cast<int>(display);
    bones.push_back(std::move(b));
    return true;
}

bool readTrack(Context& cx, const std::string& where, const json& keys, const BoneData& bone, float duration,
               BoneTrack& track) {
    if (!keys.is_array()) return cx.fail(where, "a track must be an array of keyframes");
    // Starts below 0 so that a first keyframe at frame 0 passes the strict comparison. Afterwards
    // each frame must exceed the one before: 0, 5, 5 fails at the third. With a duration of 0 only
    // frame 0 is possible.
    float last = -1;
    for (const auto& k : keys) {
        if (!k.is_object()) return cx.fail(where, "a keyframe must be an object");
        const json* frame = member(k, "frame");
        if (!frame || !frame->is_number()) return cx.fail(where, "every keyframe needs a \"frame\" number");
        float f = frame->get<float>();
        if (f <= last || f < 0 || f > duration)
            return cx.fail(where, "frames must rise from 0 and stay within the duration");
        last = f;
        // A keyframe may carry a pose, a display change or both, and each goes to its own list.
        // Without this test a keyframe that only switches the display would also add a pose key
        // holding the rest pose.
        bool keyed = false;
        for (const char* field : {"x", "y", "scale", "scaleX", "scaleY", "rotation"})
            keyed |= member(k, field) != nullptr;
        if (keyed) {
            // The key starts as the bone's rest pose, not as the previous key. With rest x 10 and
            // an earlier key at x 30, a key holding only "y": 5 gives x 10, y 5.
            BoneKey key{f, bone};
            if (!readTransform(cx, where, k, key.value)) return false;
            track.keys.push_back(key);
        }
        if (const json* display = member(k, "display")) {
            if (!display->is_number_integer() || display->get<int>() < -1 ||
                display->get<int>() >= static_cast<int>(bone.displays.size()))
                return cx.fail(where, "\"display\" must be -1 or the index of one of the bone's displays");
            track.displayKeys.push_back({f, display->get<int>()});
        }
    }
    return true;
}

bool readMovement(Context& cx, const std::string& armature, const json& v, const std::vector<BoneData>& bones,
                  std::vector<MovementData>& movements) {
    std::string where = "armature \"" + armature + "\" movement " + std::to_string(movements.size());
    if (!v.is_object()) return cx.fail(where, "a movement must be an object");
    MovementData m;
    if (!readName(cx, where, v, m.name)) return false;
    where = "armature \"" + armature + "\" movement \"" + m.name + "\"";
    for (const auto& other : movements)
        if (other.name == m.name) return cx.fail(where, "defined twice");
    // Duration and loop have no default and must be present, while speed may be left out. Duration
    // is read before the tracks because it bounds their frames.
    const json* duration = member(v, "duration");
    if (!duration || !duration->is_number() || duration->get<float>() < 0)
        return cx.fail(where, "needs a \"duration\" in frames, 0 or more");
    m.duration = duration->get<float>();
    const json* loop = member(v, "loop");
    if (!loop || !loop->is_boolean()) return cx.fail(where, "needs \"loop\": true or false");
    m.loop = loop->get<bool>();
    if (!readNumber(cx, where, v, "speed", m.speed)) return false;
    if (m.speed <= 0) return cx.fail(where, "\"speed\" must be above 0");
    if (const json* tracks = member(v, "tracks")) {
        if (!tracks->is_object()) return cx.fail(where, "\"tracks\" must map bone names to keyframes");
        // A track names its bone in the export and holds its index in the result; the lookup also
        // supplies the rest pose and display count that readTrack needs.
        for (const auto& [boneName, keys] : tracks->items()) {
            auto it = std::find_if(bones.begin(), bones.end(),
                                   [&](const BoneData& b) { return b.name == boneName; });
            if (it == bones.end()) return cx.fail(where, "track for unknown bone \"" + boneName + "\"");
            BoneTrack track;
            track.bone = static_cast<int>(it - bones.begin());
            if (!readTrack(cx, where + " track \"" + boneName + "\"", keys, *it, m.duration, track))
                return false;
            m.tracks.push_back(std::move(track));
        }
    }
    movements.push_back(std::move(m));
    return true;
}

}  // namespace

bool ArmatureExportReader::read(const std::string& text, std::vector<ArmatureData*>& out,
                                std::string& error) {
    Context cx;
    json doc = json::parse(text, nullptr, false);
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // instead of a throw.
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = "the document must be an object";
        return false;
    }
    const json* version = member(doc, "version");
    if (!version || !version->is_number_integer() || version->get<int>() != kFormatVersion) {
        error = "\"version\" must be " + std::to_string(kFormatVersion);
        return false;
    }
    float frameRate = 60;
    if (!readNumber(cx, "export", doc, "frameRate", frameRate)) {
        error = cx.error;
        return false;
    }
    if (frameRate <= 0) {
        error = "\"frameRate\" must be above 0";
        return false;
    }
    const json* armatures = member(doc, "armatures");
    if (!armatures || !armatures->is_array() || armatures->empty()) {
        error = "needs a non-empty \"armatures\" array";
        return false;
    }

    struct Parsed {
        std::string name;
        std::vector<BoneData> bones;
        std::vector<MovementData> movements;
    };
    // Finished armatures wait here as plain values. Building ArmatureData at once would leave
    // objects to release, or entries in `out`, if a later armature failed.
    std::vector<Parsed> parsed;
    std::set<std::string> names;
    // Each failure records itself in cx and leaves the loop by break; the check after the loop
    // turns that into the result.
    for (const auto& a : *armatures) {
        std::string where = "armature " + std::to_string(parsed.size());
        Parsed p;
        if (!a.is_object()) {
            cx.fail(where, "must be an object");
            break;
        }
        if (!readName(cx, where, a, p.name)) break;
        if (!names.insert(p.name).second) {
            cx.fail("armature \"" + p.name + "\"", "defined twice");
            break;
        }
        const json* bones = member(a, "bones");
        const json* movements = member(a, "movements");
        if ((bones && !bones->is_array()) || (movements && !movements->is_array())) {
            cx.fail("armature \"" + p.name + "\"", "\"bones\" and \"movements\" must be arrays");
            break;
        }
        bool ok = true;
        if (bones)
            for (const auto& b : *bones) {
                if (!(ok = readBone(cx, p.name, b, p.bones))) break;
            }
        if (ok && movements)
            for (const auto& m : *movements) {
                if (!(ok = readMovement(cx, p.name, m, p.bones, p.movements))) break;
            }
        if (!ok) break;
        parsed.push_back(std::move(p));
    }
    if (!cx.error.empty()) {
        error = cx.error;
        return false;
    }
    for (auto& p : parsed)
        out.push_back(
            new ArmatureData(std::move(p.name), frameRate, std::move(p.bones), std::move(p.movements)));
    return true;
}

}  // namespace eng
