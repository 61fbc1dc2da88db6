#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace assetgen {

// What the last run wrote into the asset folder and from which description, so that a rerun
// rewrites only what changed and removes whatever is no longer declared.
class OutputIndex final {
public:
    explicit OutputIndex(std::filesystem::path outDir);

    // True when the file was written from the same description last time and is untouched since.
    bool upToDate(const std::string& name, const std::string& key) const;
    // Call once the file is on disk (written now or found up to date).
    void record(const std::string& name, const std::string& key);
    // Removes every file of the folder this run did not record, then saves the index.
    // Returns the number of files removed.
    int finish();

    static std::string digest(const std::string& text);

private:
    std::filesystem::path _outDir;
    // name -> "digest size mtime": a file edited or replaced in the output is rewritten.
    std::map<std::string, std::string> _previous;
    std::map<std::string, std::string> _current;

    std::string stamp(const std::string& name, const std::string& key) const;
};

}  // namespace assetgen
