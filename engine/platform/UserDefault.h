#pragma once

#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace eng {

// The key-value store. A set is visible to the next get at once; flush writes the file
// atomically (a new file, then a rename). A file that cannot be read or used (not JSON, nested
// absurdly deep, a folder in its place) gives one log line, is moved aside as
// "<file>.corrupt", and the store starts from defaults. A flush that fails gives one log line
// (until one succeeds again) and the values stay in memory. Nothing throws.
class UserDefault {
public:
    static UserDefault* getInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0);
    double getDoubleForKey(const std::string& key, double defaultValue = 0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);
    bool hasKey(const std::string& key);

    bool flush();

    // Where the store lives; loading is lazy, at the first get or set after this. What was in
    // memory is forgotten. An empty path keeps the values in memory only.
    void setFilePath(const std::string& path);
    const std::string& getFilePath() const { return _path; }
    // Forgets what is in memory and reads the file again (a restart of the process).
    void reload();

private:
    UserDefault() = default;
    void ensureLoaded();
    void forget();
    void set(const std::string& key, const nlohmann::json& value);
    // The stored value when it has the wanted type; null (and one log line per key) otherwise.
    const nlohmann::json* lookup(const std::string& key, const char* typeName,
                                 bool (nlohmann::json::*hasType)() const noexcept);
    void warnOnce(const std::string& key, const std::string& why);

    std::string _path;
    nlohmann::json _values = nlohmann::json::object();
    bool _loaded = false;
    bool _writeFailing = false;
    std::set<std::string> _warned;
};

}  // namespace eng
