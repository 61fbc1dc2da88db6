#include "armature/ArmatureDataManager.h"

#include <algorithm>

#include "armature/ArmatureData.h"
#include "armature/ArmatureExportReader.h"
#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "platform/FileUtils.h"

namespace eng {

ArmatureDataManager* ArmatureDataManager::getInstance() {
    static ArmatureDataManager* manager = new ArmatureDataManager();  // lives for the process
    return manager;
}

std::string ArmatureDataManager::keyFor(const std::string& file) {
    return FileUtils::normalizePath(file);
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& file) {
    std::string key = keyFor(file);
    auto loaded =
        std::find_if(_files.begin(), _files.end(), [&](const FileEntry& e) { return e.key == key; });
    if (loaded != _files.end()) {
        // Moves the entry to the newest end and keeps the others in order: with files A, B, C,
        // adding A again gives B, C, A.
        std::rotate(loaded, loaded + 1, _files.end());
        return true;
    }
    auto* fu = FileUtils::getInstance();
    if (!fu->isFileExist(file)) {
        log("armature export \"%s\": not found", file.c_str());
        return false;
    }
    std::string text = fu->getStringFromFile(file);
    std::vector<ArmatureData*> armatures;
    std::string error;
    if (!ArmatureExportReader::read(text, armatures, error)) {
        log("armature export \"%s\": %s", file.c_str(), error.c_str());
        return false;
    }
    // The reader hands over one reference per armature; the entry owns it until release gives it
    // back.
    _files.push_back({key, std::move(armatures)});
    return true;
}

void ArmatureDataManager::release(FileEntry& entry) {
    for (ArmatureData* a : entry.armatures) a->release();
    entry.armatures.clear();
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& file) {
    std::string key = keyFor(file);
    auto it = std::find_if(_files.begin(), _files.end(), [&](const FileEntry& e) { return e.key == key; });
    if (it == _files.end()) return;
    release(*it);
    _files.erase(it);
}

void ArmatureDataManager::removeAll() {
    for (auto& entry : _files) release(entry);
    _files.clear();
}

// The pointer is borrowed: a caller that keeps it past the removal of its file must retain it.
ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const {
    for (auto it = _files.rbegin(); it != _files.rend(); ++it)
        for (ArmatureData* a : it->armatures)
            if (a->getName() == name) return a;
    return nullptr;
}

bool ArmatureDataManager::isFileLoaded(const std::string& file) const {
    std::string key = keyFor(file);
    return std::any_of(_files.begin(), _files.end(), [&](const FileEntry& e) { return e.key == key; });
}

namespace {
// After the scenes: their armatures are gone by then.
const bool kResets = ResetRegistry::add(ResetRegistry::Stage::Engine, "armature data",
                                        [] { ArmatureDataManager::getInstance()->removeAll(); });
}  // namespace

}  // namespace eng
