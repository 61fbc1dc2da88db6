#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// Asset lookup and the writable data folder.
// A relative name is tried at the asset root first, then under each search path in order.
// Double slashes are folded, so "content/makeup//hair/3.png" finds "content/makeup/hair/3.png".
class FileUtils {
public:
    static FileUtils* getInstance();

    void setAssetRoot(const std::string& dir);
    const std::string& getAssetRoot() const { return _assetRoot; }
    // Appends (or, with front, prepends) a folder relative to the asset root, or absolute.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }

    // The full path of an asset, or "" when it is found nowhere.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& name) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

    // Whole files; empty on failure (with one log line).
    std::string getStringFromFile(const std::string& name) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;

    // The folder the game may write to (ends with '/').
    void setWritablePath(const std::string& dir);
    std::string getWritablePath() const;
    // Writes through a new file and a rename, so a reader sees the old or the new content.
    // A failure gives one log line, or, when `why` is given, is told there instead.
    bool writeFileAtomically(const std::string& fullPath, const std::string& data,
                             std::string* why = nullptr) const;
    bool createDirectories(const std::string& fullPath) const;
    bool removeFile(const std::string& fullPath) const;
    // Names of the entries of a folder (asset-relative or absolute), sorted.
    std::vector<std::string> listDirectory(const std::string& name) const;

    static std::string normalizePath(const std::string& path);

private:
    FileUtils();
    std::string resolveDir(const std::string& name) const;

    std::string _assetRoot;
    std::vector<std::string> _searchPaths;
    std::string _writablePath;
};

}  // namespace eng
