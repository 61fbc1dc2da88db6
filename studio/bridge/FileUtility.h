#pragma once

#include <string>

namespace studio {

class FileUtility {
public:
    // How many pictures (.png, .jpg) an asset folder holds.
    static int getImgFileCount(const std::string& folder);
    // A writable folder, without a trailing slash.
    static std::string getStoragePath();
};

}  // namespace studio
