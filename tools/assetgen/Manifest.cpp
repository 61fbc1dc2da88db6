#include "Manifest.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace assetgen {
namespace {

using Json = nlohmann::ordered_json;

// One variable of an "each" block with the values it takes, in order.
struct Variable {
    std::string name;
    // Kept as text, integers included, ready to be pasted into names and labels.
    std::vector<std::string> values;
};

using Binding = std::vector<std::pair<std::string, std::string>>;

// Appends to out in the order the variables are written, which the ordered JSON type preserves and
// combinations() relies on. On failure the problem text is set and out may already hold the
// earlier variables.
bool parseVariables(const Json& each, std::vector<Variable>& out, std::string& problem) {
    if (!each.is_object()) {
        problem = "\"each\" must be an object of variables";
        return false;
    }
    for (const auto& [name, wanted] : each.items()) {
        Variable v{name, {}};
        if (wanted.is_string()) {
            const std::string s = wanted.get<std::string>();
            const auto dots = s.find("..");
            int from = 0, to = -1;
            // Both ends are included: "1..3" gives 1, 2, 3 and "5..5" a single value, while "3..1"
            // is refused. Values are rebuilt from integers, so "01..03" also gives 1, 2, 3 without
            // the leading zeros.
            if (dots == std::string::npos || std::sscanf(s.c_str(), "%d..%d", &from, &to) != 2 || from > to) {
                problem = "variable \"" + name + "\": a range is written \"FROM..TO\" with FROM <= TO";
                return false;
            }
            for (int i = from; i <= to; ++i) v.values.push_back(std::to_string(i));
        } else if (wanted.is_array() && !wanted.empty()) {
            for (const auto& item : wanted) {
                if (item.is_string())
                    v.values.push_back(item.get<std::string>());
                else if (item.is_number_integer())
                    v.values.push_back(std::to_string(item.get<long long>()));
                else {
                    problem = "variable \"" + name + "\": list items are strings or integers";
                    return false;
                }
            }
        } else {
            // An empty list ends up here too. It would leave combinations() with no result, and
            // the entry would produce nothing without a message.
            problem = "variable \"" + name + "\": give a range \"FROM..TO\" or a non-empty list";
            return false;
        }
        out.push_back(std::move(v));
    }
    return true;
}

// Every combination, the first variable outermost.
std::vector<Binding> combinations(const std::vector<Variable>& vars) {
    // Starts with one empty binding, so an entry without variables still yields exactly one
    // output. Each variable then multiplies the count: 2 values and 3 values give 6 bindings.
    std::vector<Binding> result{{}};
    for (const auto& v : vars) {
        std::vector<Binding> next;
        for (const auto& partial : result) {
            for (const auto& value : v.values) {
                Binding b = partial;
                b.emplace_back(v.name, value);
                next.push_back(std::move(b));
            }
        }
        result = std::move(next);
    }
    return result;
}

std::string substitute(std::string text, const Binding& binding) {
    // The search resumes behind the inserted value, so a value that contains its own token cannot
    // loop forever. Variables are applied in turn, so a later one also sees text inserted by an
    // earlier one. A placeholder no variable matches keeps its braces, which validName() then
    // rejects.
    for (const auto& [name, value] : binding) {
        const std::string token = "{" + name + "}";
        for (size_t at = text.find(token); at != std::string::npos;
             at = text.find(token, at + value.size())) {
            text.replace(at, token.size(), value);
        }
    }
    return text;
}

bool parseColor(const std::string& s, Rgba& out) {
    // Seven characters give three channels and leave alpha at 255; nine give four, so "#ff800080"
    // has alpha 128. The output is written only on success.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        const std::string byte = s.substr(1 + 2 * i, 2);
        // The digits are checked by hand because stoul would accept a sign or a leading space, and
        // would throw on text without any hex digit.
        if (!std::isxdigit(static_cast<unsigned char>(byte[0])) ||
            !std::isxdigit(static_cast<unsigned char>(byte[1]))) {
            return false;
        }
        v[i] = static_cast<unsigned>(std::stoul(byte, nullptr, 16));
    }
    out = {static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]),
           static_cast<uint8_t>(v[3])};
    return true;
}

// Turns the hue of a colour by the given degrees, keeping saturation and value.
Rgba rotateHue(Rgba c, double degrees) {
    // Returns the exact input, with no trip through floating point.
    if (degrees == 0.0) return c;
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    double h = 0.0;
    if (d > 0.0) {
        // Adding 6 before fmod keeps the hue positive when blue exceeds green: for magenta (g - b)
        // / d is -1, which becomes 5 and then 300 degrees.
        if (mx == r)
            h = 60.0 * std::fmod((g - b) / d + 6.0, 6.0);
        else if (mx == g)
            h = 60.0 * ((b - r) / d + 2.0);
        else
            h = 60.0 * ((r - g) / d + 4.0);
    }
    // Grey has equal channels, so its saturation is 0 and turning the hue leaves it grey. Black
    // takes the zero branch, which avoids dividing by mx.
    const double s = mx > 0.0 ? d / mx : 0.0, v = mx;
    // The second fmod folds negative results back into range: hue 30 turned by -90 is -60, and
    // becomes 300.
    h = std::fmod(std::fmod(h + degrees, 360.0) + 360.0, 360.0);
    // The largest channel gets cc, the middle one x and the smallest 0, and m then lifts all three
    // to the original value. Red turned by 120 lands in sector 2 with cc = 1 and x = 0, which is
    // pure green.
    const double cc = v * s, x = cc * (1.0 - std::fabs(std::fmod(h / 60.0, 2.0) - 1.0)), m = v - cc;
    double rr = 0, gg = 0, bb = 0;
    switch (static_cast<int>(h / 60.0) % 6) {
        case 0:
            rr = cc, gg = x;
            break;
        case 1:
            rr = x, gg = cc;
            break;
        case 2:
            gg = cc, bb = x;
            break;
        case 3:
            gg = x, bb = cc;
            break;
        case 4:
            rr = x, bb = cc;
            break;
        default:
            rr = cc, bb = x;
            break;
    }
    auto to8 = [](double f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0, 1.0) * 255.0)); };
    return {to8(rr + m), to8(gg + m), to8(bb + m), c.a};
}

// loadFile compares an iterator from one call with end() from another, so each call has to return
// the same map; the static provides that. "circle" is only a second spelling of "ellipse".
const std::map<std::string, Shape>& shapeNames() {
    static const std::map<std::string, Shape> names = {
        {"rect", Shape::Rect},   {"ellipse", Shape::Ellipse}, {"circle", Shape::Ellipse},
        {"ring", Shape::Ring},   {"hole", Shape::Hole},       {"frame", Shape::Frame},
        {"soft", Shape::Soft},   {"diamond", Shape::Diamond}, {"triangle", Shape::Triangle},
        {"arrow", Shape::Arrow}, {"clear", Shape::Clear},     {"sheet", Shape::Sheet},
    };
    return names;
}

const std::map<std::string, Side>& sideNames() {
    static const std::map<std::string, Side> names = {
        {"up", Side::Top}, {"down", Side::Bottom}, {"left", Side::Left}, {"right", Side::Right}};
    return names;
}

// Accepts forward-slash relative names such as "a/b.png" and refuses "/a.png", "a//b.png" and
// "../a.png". Braces are refused because they are what substitute() leaves behind for an unknown
// placeholder.
bool validName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    if (name.find("//") != std::string::npos || name.find('\\') != std::string::npos) return false;
    if (name.find('{') != std::string::npos || name.find('}') != std::string::npos) return false;
    std::stringstream parts(name);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part == "." || part == "..") return false;
    }
    return true;
}

// The dot is part of the result: "a/B.PNG" gives ".png". A dot in a folder name does not count, so
// "v1.2/icon" gives an empty string.
std::string lowerExtension(const std::string& name) {
    const auto slash = name.rfind('/');
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// A missing key is a success that leaves out alone, so callers put the default there first. Both
// limits are allowed values.
bool readInt(const Json& entry, const char* key, int lo, int hi, int& out, std::string& problem) {
    if (!entry.contains(key)) return true;
    const Json& v = entry[key];
    // The range is tested on the wide type before narrowing, so 4294967301 is refused instead of
    // turning into 5.
    if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi) {
        problem = std::string("\"") + key + "\" must be an integer from " + std::to_string(lo) + " to " +
                  std::to_string(hi);
        return false;
    }
    out = v.get<int>();
    return true;
}

// A misspelt key such as "colour" is reported here; otherwise its default would be used without
// notice. "note" is allowed by the callers but never read, which leaves room for remarks in the
// JSON.
bool checkKeys(const Json& entry, const std::set<std::string>& allowed, std::string& problem) {
    for (const auto& [key, value] : entry.items()) {
        if (!allowed.count(key)) {
            problem = "unknown key \"" + key + "\"";
            return false;
        }
    }
    return true;
}

// Works on entries that have not been checked yet, so the name is added only when it is there and
// is a string. The index counts from 0, as in: ui.json: pictures[3] "a/{n}.png".
std::string entryWhere(const std::string& file, const char* list, size_t index, const Json& entry) {
    std::string where = file + ": " + list + "[" + std::to_string(index) + "]";
    if (entry.is_object() && entry.contains("name") && entry["name"].is_string()) {
        where += " \"" + entry["name"].get<std::string>() + "\"";
    }
    return where;
}

std::string withoutExtension(std::string name) {
    const auto slash = name.rfind('/');
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
    return name;
}

}  // namespace

std::string Manifest::defaultLabel(const std::string& name) {
    const std::string stem = withoutExtension(name);
    // The roots say nothing on a screenshot; the last three parts tell pictures apart.
    static const std::set<std::string> roots = {"content", "studio", "studio_ui"};
    std::vector<std::string> parts;
    std::stringstream in(stem);
    for (std::string part; std::getline(in, part, '/');) {
        if (!part.empty() && !roots.count(part)) parts.push_back(part);
    }
    if (parts.size() > 3) parts.erase(parts.begin(), parts.end() - 3);
    std::string label;
    for (const auto& p : parts) label += (label.empty() ? "" : "/") + p;
    return label;
}

namespace {

// `*` stands for any run of characters, within a path part or across parts.
bool globMatch(const char* pattern, const char* text) {
    if (*pattern == '\0') return *text == '\0';
    if (*pattern == '*') return globMatch(pattern + 1, text) || (*text && globMatch(pattern, text + 1));
    return *pattern == *text && globMatch(pattern + 1, text + 1);
}

// What the placeholders a player meets first are, by path without the extension; the first
// match wins. A manifest entry's "word" replaces it.
struct WordRule {
    const char* pattern;
    const char* word;
};
const WordRule kWords[] = {
    {"content/home/home1_btn_right", "Yes"},
    {"content/home/home1_btn_delete", "No"},
    {"*/public_btn_back", "Back"},
    {"*/public_btn_next", "Next"},
    {"*/public_btn_home", "Home"},
    {"*/public_btn_map", "Map"},
    {"*/public_btn_reward", "Gift"},
    {"content/designcrown/mini2_btn_done", "Done"},
    {"content/designcrown/mini2_btn_camare", "Photo"},
    {"content/bg/loading/loading_general", "Loading"},
    {"content/bg/loading/loading_spa", "Spa"},
    {"content/bg/loading/loading_make", "Makeup"},
    {"content/bg/loading/loading_dress", "Dress-up"},
    {"content/bg/loading/loading_photo", "Photo"},
    {"content/bg/spa", "Spa"},
    {"content/bg/make_bg", "Makeup"},
    {"content/bg/bg_dress", "Dress-up"},
    {"content/bg/show_bg_*", "Photo"},
    {"default/loading", "Glimmerholt"},
    {"content/home/bg1", "Home"},
    {"content/home/bg2", "Home"},
    {"studio/animation/*/model*/model", "Model"},
    {"content/home/door*", "Door"},
    {"content/home/paper", "Paper"},
    {"content/home/pen", "Pen"},
    {"content/home/box", "Sign here"},
    {"content/map/background/*", "Street"},
    {"content/hidd/mini_bg*", "Hidden objects"},
    {"content/hidd/door*", "Door"},
    {"content/designcrown/minigame2_bg1", "Tiara"},
    {"content/designcrown/bg", "Tiara"},
    {"content/rewarding/question", "?"},
    {"content/rewarding/question_2", "Surprise"},
    {"studio/rewardui/studio_ui/reward/reward/*", "Gift"},
    {"studio/rewardui/studio_ui/reward/reward_icon/*", "Gift"},
};

}  // namespace

std::string Manifest::defaultWord(const std::string& name) {
    const std::string stem = withoutExtension(name);
    for (const WordRule& rule : kWords)
        if (globMatch(rule.pattern, stem.c_str())) return rule.word;
    return "";
}

void Manifest::error(const std::string& where, const std::string& what) {
    _errors.push_back(where + ": " + what);
}

// The first declaration wins: emplace leaves an existing owner in place, and the message names it.
// The caller must skip the output when this returns false.
bool Manifest::claimName(const std::string& name, const std::string& where) {
    auto [it, fresh] = _owners.emplace(name, where);
    if (!fresh) error(where, "\"" + name + "\" is already declared by " + it->second);
    return fresh;
}

void Manifest::loadFile(const std::filesystem::path& file, const std::string& shownName) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error(shownName, "cannot be read");
        return;
    }
    Json doc = Json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error(shownName, "is not a JSON object (malformed or truncated)");
        return;
    }
    std::string problem;
    if (!checkKeys(doc, {"pictures", "sounds", "note"}, problem)) {
        error(shownName, problem);
        return;
    }

    static const std::set<std::string> pictureKeys = {
        "name",   "each",   "size",  "color",     "alpha", "hueStep",  "shape",
        "box",    "border", "inner", "thickness", "point", "rows",     "cols",
        "frames", "label",  "word",  "hueBy",     "note",  "backdrop", "encoding"};
    const Json& pictures = doc.contains("pictures") ? doc["pictures"] : Json::array();
    if (!pictures.is_array()) error(shownName, "\"pictures\" must be an array");
    for (size_t i = 0; pictures.is_array() && i < pictures.size(); ++i) {
        const Json& e = pictures[i];
        const std::string where = entryWhere(shownName, "pictures", i, e);
        if (!e.is_object()) {
            error(where, "an entry is an object");
            continue;
        }
        if (!checkKeys(e, pictureKeys, problem)) {
            error(where, problem);
            continue;
        }
        if (!e.contains("name") || !e["name"].is_string()) {
            error(where, "\"name\" is required");
            continue;
        }
        if (!e.contains("size") || !e["size"].is_array() || e["size"].size() != 2 ||
            !e["size"][0].is_number_integer() || !e["size"][1].is_number_integer() ||
            e["size"][0].get<int>() < 1 || e["size"][1].get<int>() < 1 || e["size"][0].get<int>() > 4096 ||
            e["size"][1].get<int>() > 4096) {
            error(where, "\"size\" is [width, height], each from 1 to 4096");
            continue;
        }
        PictureSpec base;
        base.width = e["size"][0].get<int>();
        base.height = e["size"][1].get<int>();
        base.box = {0, 0, base.width, base.height};
        if (e.contains("color") &&
            (!e["color"].is_string() || !parseColor(e["color"].get<std::string>(), base.color))) {
            error(where, "\"color\" is \"#rrggbb\" or \"#rrggbbaa\"");
            continue;
        }
        if (e.contains("backdrop") &&
            (!e["backdrop"].is_string() || !parseColor(e["backdrop"].get<std::string>(), base.backdrop))) {
            error(where, "\"backdrop\" is \"#rrggbb\" or \"#rrggbbaa\"");
            continue;
        }
        std::string encoding;
        if (e.contains("encoding")) {
            encoding = e["encoding"].is_string() ? e["encoding"].get<std::string>() : "";
            if (encoding != "png" && encoding != "jpeg") {
                error(where, "\"encoding\" is \"png\" or \"jpeg\"");
                continue;
            }
        }
        int alpha = base.color.a;
        if (!readInt(e, "alpha", 0, 255, alpha, problem)) {
            error(where, problem);
            continue;
        }
        base.color.a = static_cast<uint8_t>(alpha);
        if (e.contains("shape")) {
            const auto it = e["shape"].is_string() ? shapeNames().find(e["shape"].get<std::string>())
                                                   : shapeNames().end();
            if (it == shapeNames().end()) {
                error(where, "unknown \"shape\"");
                continue;
            }
            base.shape = it->second;
        }
        base.border = base.shape == Shape::Rect ? 2 : base.shape == Shape::Sheet ? 1 : 0;
        if (base.shape == Shape::Triangle || base.shape == Shape::Arrow) base.side = Side::Bottom;
        if (e.contains("point")) {
            const auto it =
                e["point"].is_string() ? sideNames().find(e["point"].get<std::string>()) : sideNames().end();
            if (it == sideNames().end()) {
                error(where, "\"point\" is \"up\", \"down\", \"left\" or \"right\"");
                continue;
            }
            base.side = it->second;
        }
        if (e.contains("box")) {
            const Json& b = e["box"];
            bool ok = b.is_array() && b.size() == 4 &&
                      std::all_of(b.begin(), b.end(), [](const Json& v) { return v.is_number_integer(); });
            if (ok) {
                base.box = {b[0].get<int>(), b[1].get<int>(), b[2].get<int>(), b[3].get<int>()};
                ok = base.box.x >= 0 && base.box.y >= 0 && base.box.w > 0 && base.box.h > 0 &&
                     base.box.x + base.box.w <= base.width && base.box.y + base.box.h <= base.height;
            }
            if (!ok) {
                error(where, "\"box\" is [x, y, width, height] inside the picture");
                continue;
            }
        }
        if (!readInt(e, "border", 0, 64, base.border, problem) ||
            !readInt(e, "thickness", 1, 1024, base.thickness, problem) ||
            !readInt(e, "rows", 1, 64, base.rows, problem) ||
            !readInt(e, "cols", 1, 64, base.cols, problem)) {
            error(where, problem);
            continue;
        }
        base.frames = base.rows * base.cols;
        if (!readInt(e, "frames", 1, base.rows * base.cols, base.frames, problem)) {
            error(where, problem);
            continue;
        }
        if (e.contains("inner")) {
            if (!e["inner"].is_number() || e["inner"].get<double>() <= 0.0 ||
                e["inner"].get<double>() >= 1.0) {
                error(where, "\"inner\" is a fraction between 0 and 1");
                continue;
            }
            base.inner = e["inner"].get<double>();
        }
        double hueStep = 0.0;
        if (e.contains("hueStep")) {
            if (!e["hueStep"].is_number()) {
                error(where, "\"hueStep\" is a number of degrees");
                continue;
            }
            hueStep = e["hueStep"].get<double>();
        }
        if (e.contains("label") && !e["label"].is_string()) {
            error(where, "\"label\" is a string");
            continue;
        }
        if (e.contains("word") && !e["word"].is_string()) {
            error(where, "\"word\" is a string");
            continue;
        }
        std::vector<Variable> vars;
        if (e.contains("each") && !parseVariables(e["each"], vars, problem)) {
            error(where, problem);
            continue;
        }
        // The hue turns with the combination, or with one variable only (so "3.png" and "3_1.png" match).
        int hueVar = -1;
        if (e.contains("hueBy")) {
            for (size_t v = 0; v < vars.size(); ++v) {
                if (e["hueBy"].is_string() && vars[v].name == e["hueBy"].get<std::string>())
                    hueVar = static_cast<int>(v);
            }
            if (hueVar < 0) {
                error(where, "\"hueBy\" names none of the variables of \"each\"");
                continue;
            }
        }
        const std::string pattern = e["name"].get<std::string>();
        const auto bindings = combinations(vars);
        for (size_t k = 0; k < bindings.size(); ++k) {
            PictureSpec p = base;
            p.name = substitute(pattern, bindings[k]);
            if (!validName(p.name)) {
                error(where,
                      "\"" + p.name + "\" is not a clean relative path (or has an unknown placeholder)");
                break;
            }
            const std::string ext = lowerExtension(p.name);
            if (ext != ".png" && ext != ".jpg" && ext != ".jpeg") {
                error(where, "\"" + p.name + "\": a picture ends in .png, .jpg or .jpeg");
                break;
            }
            p.jpeg = encoding.empty() ? ext != ".png" : encoding == "jpeg";
            const bool covered = p.box.w == p.width && p.box.h == p.height;
            if (p.jpeg && (p.color.a != 255 || (!covered && p.backdrop.a != 255))) {
                error(where, "\"" + p.name + "\": a JPEG has no alpha");
                break;
            }
            if (!claimName(p.name, where)) continue;
            size_t step = k;
            if (hueVar >= 0) {
                const auto& values = vars[static_cast<size_t>(hueVar)].values;
                step = static_cast<size_t>(
                    std::find(values.begin(), values.end(), bindings[k][static_cast<size_t>(hueVar)].second) -
                    values.begin());
            }
            p.color = rotateHue(base.color, hueStep * static_cast<double>(step));
            const bool quiet = p.shape == Shape::Soft || p.shape == Shape::Clear;
            p.label = e.contains("label") ? substitute(e["label"].get<std::string>(), bindings[k])
                                          : (quiet ? "" : defaultLabel(p.name));
            p.word = e.contains("word") ? substitute(e["word"].get<std::string>(), bindings[k])
                                        : (quiet ? "" : defaultWord(p.name));
            p.wordless = e.contains("word") && p.word.empty();
            std::ostringstream key;
            key << p.width << 'x' << p.height << " c" << int(p.color.r) << ',' << int(p.color.g) << ','
                << int(p.color.b) << ',' << int(p.color.a) << " s" << int(p.shape) << " b" << p.box.x << ','
                << p.box.y << ',' << p.box.w << ',' << p.box.h << " e" << p.border << " i" << p.inner << " t"
                << p.thickness << " p" << int(p.side) << " g" << p.rows << ',' << p.cols << ',' << p.frames
                << " j" << p.jpeg << " k" << int(p.backdrop.r) << ',' << int(p.backdrop.g) << ','
                << int(p.backdrop.b) << ',' << int(p.backdrop.a) << " l" << p.label << " w" << p.word
                << (p.wordless ? " -" : "");
            p.key = key.str();
            _pictures.push_back(std::move(p));
        }
    }

    static const std::set<std::string> soundKeys = {"name", "each", "ms", "hz", "note"};
    const Json& sounds = doc.contains("sounds") ? doc["sounds"] : Json::array();
    if (!sounds.is_array()) error(shownName, "\"sounds\" must be an array");
    for (size_t i = 0; sounds.is_array() && i < sounds.size(); ++i) {
        const Json& e = sounds[i];
        const std::string where = entryWhere(shownName, "sounds", i, e);
        if (!e.is_object()) {
            error(where, "an entry is an object");
            continue;
        }
        if (!checkKeys(e, soundKeys, problem)) {
            error(where, problem);
            continue;
        }
        if (!e.contains("name") || !e["name"].is_string()) {
            error(where, "\"name\" is required");
            continue;
        }
        SoundSpec base;
        base.hz = 0;
        if (!readInt(e, "ms", 20, 10000, base.ms, problem) || !readInt(e, "hz", 20, 8000, base.hz, problem)) {
            error(where, problem);
            continue;
        }
        std::vector<Variable> vars;
        if (e.contains("each") && !parseVariables(e["each"], vars, problem)) {
            error(where, problem);
            continue;
        }
        for (const auto& binding : combinations(vars)) {
            SoundSpec s = base;
            s.name = substitute(e["name"].get<std::string>(), binding);
            if (!validName(s.name) || lowerExtension(s.name).empty()) {
                error(where,
                      "\"" + s.name + "\" is not a clean relative file path (or has an unknown placeholder)");
                break;
            }
            if (!claimName(s.name, where)) continue;
            if (s.hz == 0) {
                // A pitch of its own per name, so two sounds can be told apart by ear.
                uint32_t h = 2166136261u;
                for (unsigned char c : s.name) h = (h ^ c) * 16777619u;
                s.hz = 262 + static_cast<int>(h % 600u);
            }
            s.key = std::to_string(s.ms) + "ms " + std::to_string(s.hz) + "hz";
            _sounds.push_back(std::move(s));
        }
    }
}

}  // namespace assetgen
