/*
 * Reads an XML property list into a ParticleConfig, or explains in one message why it cannot.
 * parse() first walks the <dict> and has readValue() turn each key's element into a typed Value,
 * then a Reader copies the known keys over the config's defaults, checking types on the way. Range
 * checks come last, once all fields have been read. The first problem found ends the work, and its
 * text is what the caller gets.
 */
#include "particle/ParticleConfig.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <pugixml.hpp>

namespace eng {

namespace {

// A value of the property list: a number, a string, a flag or a list of numbers.
struct Value {
    // Says which of the members below was filled; the others keep their defaults, so a reader must
    // check it before taking a value.
    enum class Kind { Number, String, Bool, Numbers } kind = Kind::Number;
    double number = 0;
    std::string text;
    bool flag = false;
    std::vector<double> numbers;
};

// The whole text must be one number, with blanks allowed around it: " 12 " gives 12, while "12px"
// fails because strtod stops at the p.
bool parseNumber(const pugi::xml_node& node, double& out) {
    const char* s = node.child_value();
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
    // Blank text is refused here, so an empty <real/> is an error and not a zero.
    if (!*s) return false;
    char* end = nullptr;
    out = std::strtod(s, &end);
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    return *end == '\0';
}

bool isNumberElement(const char* name) {
    return !std::strcmp(name, "real") || !std::strcmp(name, "integer");
}

// Picks the kind from the element's name and fills the matching member of v. On failure the error
// names the key, and v may be partly filled, so the caller must drop it.
bool readValue(const pugi::xml_node& node, Value& v, std::string& error, const std::string& key) {
    const char* name = node.name();
    if (isNumberElement(name)) {
        v.kind = Value::Kind::Number;
        if (!parseNumber(node, v.number)) {
            error = "\"" + key + "\": not a number";
            return false;
        }
    } else if (!std::strcmp(name, "string")) {
        v.kind = Value::Kind::String;
        v.text = node.child_value();
    } else if (!std::strcmp(name, "true") || !std::strcmp(name, "false")) {
        v.kind = Value::Kind::Bool;
        // Only "true" and "false" reach this line, so the first letter is enough to tell them
        // apart.
        v.flag = name[0] == 't';
    } else if (!std::strcmp(name, "array")) {
        v.kind = Value::Kind::Numbers;
        for (pugi::xml_node item = node.first_child(); item; item = item.next_sibling()) {
            // Nodes that are not elements, such as loose text between the items, do not count as
            // list entries.
            if (item.type() != pugi::node_element) continue;
            double n = 0;
            if (!isNumberElement(item.name()) || !parseNumber(item, n)) {
                error = "\"" + key + "\": a list holds numbers only";
                return false;
            }
            v.numbers.push_back(n);
        }
    } else {
        error = "\"" + key + "\": unsupported value <" + std::string(name) + ">";
        return false;
    }
    return true;
}

// Typed access to the parsed values. A getter leaves its output untouched and succeeds when an
// optional key is absent, which is how defaults survive; it fails with a message when the value
// has the wrong kind.
class Reader {
public:
    explicit Reader(std::map<std::string, Value> values) : _values(std::move(values)) {}

    bool number(const char* key, float& out, bool required = false) {
        auto it = _values.find(key);
        // An absent optional key is a success; for a required one fail() records the message and
        // returns the false that is passed on.
        if (it == _values.end()) return !required || fail(std::string("needs \"") + key + "\"");
        if (it->second.kind != Value::Kind::Number)
            return fail(std::string("\"") + key + "\" must be a number");
        out = static_cast<float>(it->second.number);
        return true;
    }
    bool integer(const char* key, int& out, bool required = false) {
        // Starts from the current value, so an absent key converts back to the same default.
        float f = static_cast<float>(out);
        if (!number(key, f, required)) return false;
        // Casting to int cuts the fraction, so 2.5 becomes 2, no longer matches and is refused,
        // while 2.0 passes.
        if (f != static_cast<float>(static_cast<int>(f)))
            return fail(std::string("\"") + key + "\" must be whole");
        out = static_cast<int>(f);
        return true;
    }
    bool flag(const char* key, bool& out) {
        auto it = _values.find(key);
        if (it == _values.end()) return true;
        if (it->second.kind != Value::Kind::Bool)
            return fail(std::string("\"") + key + "\" must be <true/> or <false/>");
        out = it->second.flag;
        return true;
    }
    bool text(const char* key, std::string& out) {
        auto it = _values.find(key);
        if (it == _values.end()) return true;
        if (it->second.kind != Value::Kind::String)
            return fail(std::string("\"") + key + "\" must be a string");
        out = it->second.text;
        return true;
    }
    bool point(const char* key, Vec2& out) {
        const std::vector<double>* n = list(key, 2);
        // A null list means absent or wrong, and only the error text tells which. This relies on
        // the caller stopping at the first failure: an older error would make an absent key look
        // wrong.
        if (!n) return _error.empty();
        out = Vec2(static_cast<float>((*n)[0]), static_cast<float>((*n)[1]));
        return true;
    }
    bool color(const char* key, Color4F& out) {
        const std::vector<double>* n = list(key, 4);
        if (!n) return _error.empty();
        out = Color4F{static_cast<float>((*n)[0]), static_cast<float>((*n)[1]), static_cast<float>((*n)[2]),
                      static_cast<float>((*n)[3])};
        return true;
    }
    // Keeps the first message and returns false, so that callers can record and fail in one
    // expression.
    bool fail(const std::string& what) {
        if (_error.empty()) _error = what;
        return false;
    }
    const std::string& error() const { return _error; }

private:
    // Null when absent or wrong (then the error is set).
    const std::vector<double>* list(const char* key, size_t size) {
        auto it = _values.find(key);
        if (it == _values.end()) return nullptr;
        if (it->second.kind != Value::Kind::Numbers || it->second.numbers.size() != size) {
            fail(std::string("\"") + key + "\" must be a list of " + std::to_string(size) + " numbers");
            return nullptr;
        }
        // Points into the map, which is not changed after construction, so the pointer holds as
        // long as the Reader does.
        return &it->second.numbers;
    }

    std::map<std::string, Value> _values;
    std::string _error;
};

}  // namespace

std::optional<ParticleConfig> ParticleConfig::parse(const std::string& text, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        error = std::string("not valid XML (") + parsed.description() + ")";
        return std::nullopt;
    }
    // Asking a null pugixml node for a child gives another null node, so a missing <plist> ends up
    // in the same check as a missing <dict>.
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) {
        error = "needs <plist><dict>";
        return std::nullopt;
    }
    std::map<std::string, Value> values;
    // Each turn consumes a <key> and the element after it. Setting node to the value at the end
    // makes the loop's own step land behind the pair.
    for (pugi::xml_node node = dict.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        if (std::strcmp(node.name(), "key") != 0) {
            error = std::string("<") + node.name() + "> where a <key> belongs";
            return std::nullopt;
        }
        std::string key = node.child_value();
        pugi::xml_node valueNode = node.next_sibling();
        while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
        if (!valueNode) {
            error = "\"" + key + "\" has no value";
            return std::nullopt;
        }
        Value v;
        if (!readValue(valueNode, v, error, key)) return std::nullopt;
        // A repeated key overwrites the earlier value, so the last one counts. Keys the Reader
        // never asks for are ignored, but their values must still be of a supported kind.
        values[key] = std::move(v);
        node = valueNode;
    }

    ParticleConfig c;
    Reader r(std::move(values));
    // Stands when the file has no "positionType"; the name is matched to the enum further down.
    std::string positionType = "free";
    // The chain stops at the first getter that fails, so keys are checked in this order, not in
    // file order. Only duration, maxParticles and life are required.
    bool ok = r.number("duration", c.duration, true) && r.integer("maxParticles", c.maxParticles, true) &&
              r.number("emissionRate", c.emissionRate) && r.number("life", c.life, true) &&
              r.number("lifeVariance", c.lifeVariance) && r.number("startSize", c.startSize) &&
              r.number("startSizeVariance", c.startSizeVariance) && r.number("endSize", c.endSize) &&
              r.number("endSizeVariance", c.endSizeVariance) && r.color("startColor", c.startColor) &&
              r.color("startColorVariance", c.startColorVariance) && r.color("endColor", c.endColor) &&
              r.color("endColorVariance", c.endColorVariance) && r.number("startSpin", c.startSpin) &&
              r.number("startSpinVariance", c.startSpinVariance) && r.number("endSpin", c.endSpin) &&
              r.number("endSpinVariance", c.endSpinVariance) && r.number("speed", c.speed) &&
              r.number("speedVariance", c.speedVariance) && r.number("angle", c.angle) &&
              r.number("angleVariance", c.angleVariance) && r.point("gravity", c.gravity) &&
              r.number("radialAcceleration", c.radialAcceleration) &&
              r.number("radialAccelerationVariance", c.radialAccelerationVariance) &&
              r.number("tangentialAcceleration", c.tangentialAcceleration) &&
              r.number("tangentialAccelerationVariance", c.tangentialAccelerationVariance) &&
              r.point("sourcePosition", c.sourcePosition) &&
              r.point("sourcePositionVariance", c.sourcePositionVariance) &&
              r.text("positionType", positionType) && r.flag("additive", c.additive) &&
              r.text("texture", c.texture);
    // Ranges are checked only on a fully read config. A duration of 0 or -1 passes, while -0.5 is
    // refused, since -1 is the one negative value with a meaning.
    if (ok) {
        if (c.maxParticles <= 0)
            ok = r.fail("\"maxParticles\" must be above 0");
        else if (c.life < 0 || c.lifeVariance < 0)
            ok = r.fail("\"life\" must be 0 or more");
        else if (c.emissionRate < 0)
            ok = r.fail("\"emissionRate\" must be 0 or more");
        else if (c.duration < 0 && c.duration != -1)
            ok = r.fail("\"duration\" must be -1 or 0 or more");
        else if (positionType == "free")
            c.positionType = ParticlePositionType::Free;
        else if (positionType == "relative")
            c.positionType = ParticlePositionType::Relative;
        else if (positionType == "grouped")
            c.positionType = ParticlePositionType::Grouped;
        else
            ok = r.fail("\"positionType\" must be free, relative or grouped");
    }
    if (!ok) {
        error = r.error();
        return std::nullopt;
    }
    return c;
}

}  // namespace eng
