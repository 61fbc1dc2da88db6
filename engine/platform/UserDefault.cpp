/*
 * Keeps settings in one JSON object in memory and reads its file on first use. Getters go through
 * lookup, which loads if needed and checks the stored type; setters go through set, which changes
 * memory only. Nothing reaches the disk until flush, which hands the whole object to FileUtils. A
 * missing or mistyped value gives the caller's default, and the set of warned keys keeps a bad one
 * from filling the log.
 */
#include "platform/UserDefault.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/Log.h"
#include "base/Trace.h"
#include "platform/FileUtils.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace eng {

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

// Does not touch either file: changes to the old store that were not flushed are dropped, and the
// new one is read at the next access.
void UserDefault::setFilePath(const std::string& path) {
    _path = path;
    _values = json::object();
    _warned.clear();
    _loaded = false;
}

void UserDefault::reload() {
    _values = json::object();
    _warned.clear();
    _loaded = false;
    ensureLoaded();
}

void UserDefault::ensureLoaded() {
    if (_loaded) return;
    // Set before reading, so a missing or bad file is examined once and not again at each get.
    // Only setFilePath and reload reset it.
    _loaded = true;
    if (_path.empty()) return;
    std::error_code ec;
    if (!fs::exists(_path, ec)) return;  // a first run

    std::ifstream in(_path, std::ios::binary);
    std::string text;
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // With exceptions turned off, parse() reports bad text as a discarded value. An unopened file
    // is given the same value, so a single is_object() test covers both, as well as valid JSON of
    // another kind such as an array.
    json parsed = in ? json::parse(text, nullptr, false) : json(json::value_t::discarded);
    if (parsed.is_object()) {
        _values = std::move(parsed);
        return;
    }
    // Keep the bad file beside, so whatever it held can still be recovered by hand.
    std::string keep = _path + ".corrupt";
    fs::copy_file(_path, keep, fs::copy_options::overwrite_existing, ec);
    std::string fate =
        ec ? "and it could not be kept (" + ec.message() + ")" : "the file is kept as \"" + keep + "\"";
    log("store: cannot read \"%s\" (%s); starting from defaults, %s", _path.c_str(),
        !in ? "unreadable" : (parsed.is_discarded() ? "not JSON" : "not a JSON object"), fate.c_str());
}

void UserDefault::warnOnce(const std::string& key, const std::string& why) {
    // insert() reports whether the key is new, so a second warning for it stops here. set and
    // deleteValueForKey take the key out again, so a later bad value can be reported.
    if (!_warned.insert(key).second) return;
    log("store: key \"%s\" %s; using the default", key.c_str(), why.c_str());
}

// The type test is passed as a pointer to a json member function, which lets the getters share
// this code. The returned pointer leads into _values, so it must be used before the store is
// changed or reloaded.
const json* UserDefault::lookup(const std::string& key, const char* typeName,
                                bool (json::*hasType)() const noexcept) {
    ensureLoaded();
    auto it = _values.find(key);
    // A missing key is an ordinary case and is not logged, unlike one of the wrong type.
    if (it == _values.end()) return nullptr;
    if (!((*it).*hasType)()) {
        warnOnce(key, std::string("holds ") + it->type_name() + ", not " + typeName);
        return nullptr;
    }
    return &*it;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const json* v = lookup(key, "a boolean", &json::is_boolean);
    return v ? v->get<bool>() : defaultValue;
}

// A number stored as floating point, such as 2.0, is not accepted as an integer and gives the
// default.
int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const json* v = lookup(key, "an integer", &json::is_number_integer);
    if (!v) return defaultValue;
    // The parser keeps non-negative integers as unsigned, so those are compared as unsigned. Read
    // as int64_t, 18446744073709551615 would become -1 and seem to fit. A stored 3000000000 is
    // above 2147483647 and gives the default.
    bool fits = v->is_number_unsigned() ? v->get<uint64_t>() <= static_cast<uint64_t>(INT_MAX)
                                        : v->get<int64_t>() >= INT_MIN && v->get<int64_t>() <= INT_MAX;
    if (!fits) {
        warnOnce(key, "holds " + v->dump() + ", out of the range of an integer");
        return defaultValue;
    }
    return static_cast<int>(v->get<int64_t>());
}

// Integers are accepted too: a stored 3 reads as 3.0.
float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    const json* v = lookup(key, "a number", &json::is_number);
    return v ? v->get<float>() : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    const json* v = lookup(key, "a number", &json::is_number);
    return v ? v->get<double>() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const json* v = lookup(key, "a string", &json::is_string);
    return v ? v->get<std::string>() : defaultValue;
}

void UserDefault::set(const std::string& key, const json& value) {
    // Loading must come first; a load after the assignment would replace _values and lose the new
    // value.
    ensureLoaded();
    _values[key] = value;
    _warned.erase(key);
    Trace::write("store", {{"key", key}, {"value", value}});
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    set(key, value);
}
void UserDefault::setIntegerForKey(const std::string& key, int value) {
    set(key, value);
}
void UserDefault::setFloatForKey(const std::string& key, float value) {
    set(key, value);
}
void UserDefault::setDoubleForKey(const std::string& key, double value) {
    set(key, value);
}
void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    set(key, value);
}

void UserDefault::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    _values.erase(key);
    _warned.erase(key);
    Trace::write("store", {{"key", key}, {"op", "delete"}});
}

// Tells only that the key is present; a getter can still return its default when the type differs.
bool UserDefault::hasKey(const std::string& key) {
    ensureLoaded();
    return _values.contains(key);
}

bool UserDefault::flush() {
    // Without this, a flush right after setFilePath would overwrite the existing file with an
    // empty object.
    ensureLoaded();
    Trace::write("store", {{"op", "flush"}});
    if (_path.empty()) return true;
    // The replace handler puts the Unicode replacement character where a string is not valid
    // UTF-8; the default handler would throw. The output is indented by two spaces.
    return FileUtils::getInstance()->writeFileAtomically(
        _path, _values.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
}

}  // namespace eng
