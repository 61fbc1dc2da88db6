#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace assetgen {

// What the last run wrote into the asset folder and from which description, so that a rerun
// rewrites only what changed and removes files that are no longer declared.
class OutputIndex final {
public:
    explicit OutputIndex(std::filesystem::path outDir);

    // True when the file exists and was written from the same description last time.
    bool upToDate(const std::string& name, const std::string& key) const;
    void record(const std::string& name, const std::string& key);
    // Removes files of the last run that this run did not record, then saves the index.
    // Returns the number of files removed.
    int finish();

    static std::string digest(const std::string& text);

private:
    std::filesystem::path _outDir;
    std::map<std::string, std::string> _previous;
    std::map<std::string, std::string> _current;
};

}  // namespace assetgen
