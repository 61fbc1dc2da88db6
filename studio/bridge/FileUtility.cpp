#include "bridge/FileUtility.h"

#include "bridge/HostBridge.h"
#include "platform/FileUtils.h"

namespace studio {

namespace {
bool isPicture(const std::string& name) {
    auto ends = [&](const char* ext) {
        std::string e(ext);
        // The name must be longer than the extension, so ".png" alone does not count; case matters
        // too, so "a.PNG" is not counted.
        return name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    return ends(".png") || ends(".jpg") || ends(".jpeg");
}
}  // namespace

int FileUtility::getImgFileCount(const std::string& folder) {
    int n = 0;
    for (const auto& name : eng::FileUtils::getInstance()->listDirectory(folder))
        if (isPicture(name)) ++n;
    return n;
}

std::string FileUtility::getStoragePath() {
    return HostBridge::get()->storagePath();
}

}  // namespace studio
