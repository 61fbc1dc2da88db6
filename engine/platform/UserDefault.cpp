#include "platform/UserDefault.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "base/Trace.h"
#include "platform/FileUtils.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace eng {

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

void UserDefault::setFilePath(const std::string& path) {
    _path = path;
    forget();
}

void UserDefault::reload() {
    forget();
    ensureLoaded();
}

void UserDefault::forget() {
    _values = json::object();
    _warned.clear();
    _loaded = false;
    _writeFailing = false;
}

namespace {

// The game stores flat keys; a deeper file is damage, and writing it back would take a
// recursion as deep as the file.
constexpr int kMaxDepth = 64;

enum class Found { Nothing, Object, Bad };

// Reads the store file without throwing: `why` says what is wrong with a Bad one.
Found readStore(const std::string& path, json& out, std::string& why) {
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found) return Found::Nothing;  // a first run
    if (ec) {
        why = "unreadable: " + ec.message();
        return Found::Bad;
    }
    if (!fs::is_regular_file(st)) {
        why = fs::is_directory(st) ? "a folder, not a file" : "not a plain file";
        return Found::Bad;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::string("unreadable: ") + std::strerror(errno);
        return Found::Bad;
    }
    std::string text;
    char buffer[1 << 14];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = std::string("unreadable: ") + std::strerror(errno);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!why.empty()) return Found::Bad;

    bool tooDeep = false;
    auto depthCheck = [&tooDeep](int depth, json::parse_event_t event, json&) {
        bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (opens && depth >= kMaxDepth) tooDeep = true;
        return !tooDeep;  // stop building anything once it is too deep
    };
    out = json::parse(text, depthCheck, false);
    if (tooDeep)
        why = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
    else if (out.is_discarded())
        why = "not JSON";
    else if (!out.is_object())
        why = "not a JSON object";
    if (!why.empty()) {
        out = json::object();
        return Found::Bad;
    }
    return Found::Object;
}

}  // namespace

void UserDefault::ensureLoaded() {
    if (_loaded) return;
    _loaded = true;
    if (_path.empty()) return;
    json parsed;
    std::string why;
    Found found = readStore(_path, parsed, why);
    if (found == Found::Object) _values = std::move(parsed);
    if (found != Found::Bad) return;
    // Moved aside, so whatever it held can still be recovered by hand and the next flush can
    // put a sound file in its place (even where a folder stood).
    std::string keep = _path + ".corrupt";
    std::error_code ec;
    fs::remove_all(keep, ec);
    fs::rename(_path, keep, ec);
    std::string fate =
        ec ? "and it could not be kept (" + ec.message() + ")" : "the file is kept as \"" + keep + "\"";
    log("store: cannot read \"%s\" (%s); starting from defaults, %s", _path.c_str(), why.c_str(),
        fate.c_str());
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
    ensureLoaded();
    Trace::write("store", {{"op", "flush"}});
    if (_path.empty()) return true;
    std::string why;
    bool written = FileUtils::getInstance()->writeFileAtomically(
        _path, _values.dump(2, ' ', false, json::error_handler_t::replace) + "\n", &why);
    // The game flushes after every set: a full disk is told once, not at every tap.
    if (!written && !_writeFailing) log("store: %s; the values stay in memory only", why.c_str());
    _writeFailing = !written;
    return written;
}

namespace {
// Forgets the values too: the next run may have another data folder.
const bool kResets = ResetRegistry::add(ResetRegistry::Stage::Engine, "store",
                                        [] { UserDefault::getInstance()->setFilePath(""); });
}  // namespace

}  // namespace eng
