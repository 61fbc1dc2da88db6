#pragma once

#include <string>
#include <vector>

namespace eng {

class ArmatureData;

// Loaded armature exports, kept per file. The same armature name may come from several files;
// lookups take the most recently added file that defines it. Armatures hold their own data, so
// removing a file never disturbs an armature made from it.
class ArmatureDataManager final {
public:
    static ArmatureDataManager* getInstance();

    // False, with one log line, for a missing or malformed export. Adding a file that is already
    // loaded makes it the newest without reading it again.
    bool addArmatureFileInfo(const std::string& file);
    // Removing a file that is not loaded does nothing.
    void removeArmatureFileInfo(const std::string& file);
    void removeAll();

    // Null when no loaded file defines the name.
    ArmatureData* getArmatureData(const std::string& name) const;
    bool isFileLoaded(const std::string& file) const;
    size_t getFileCount() const { return _files.size(); }

private:
    ArmatureDataManager() = default;
    struct FileEntry {
        std::string key;
        std::vector<ArmatureData*> armatures;  // retained
    };
    static std::string keyFor(const std::string& file);
    void release(FileEntry& entry);

    std::vector<FileEntry> _files;  // oldest first
};

}  // namespace eng
