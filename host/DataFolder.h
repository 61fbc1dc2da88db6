#pragma once

#include <string>

namespace host {

// The folder that roots everything the game writes: the key-value store, the storage path,
// and (for the bridges) album/Glimmerholt/, outbox/ and analytics.jsonl.
class DataFolder final {
public:
    DataFolder() = default;
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    // `dir` when given; else a fresh temp folder (removed again by the destructor) for
    // headless runs, or the XDG data folder's "glimmerholt" on the desktop.
    bool open(const std::string& dir, bool headless, std::string& error);
    const std::string& path() const { return _path; }  // ends with '/'
    std::string storagePath() const { return _path + "storage/"; }
    std::string storeFile() const { return _path + "UserDefault.json"; }
    bool isTemporary() const { return _temporary; }

    // A new empty folder "$TMPDIR/<prefix>-XXXXXX" (under /tmp without TMPDIR); empty on failure.
    static std::string makeTemporary(const std::string& prefix);

private:
    std::string _path;
    bool _temporary = false;
};

}  // namespace host
