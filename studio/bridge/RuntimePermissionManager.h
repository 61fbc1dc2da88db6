#pragma once

#include <functional>

namespace studio {

// Runtime permissions: one result per request, on a later frame.
class RuntimePermissionManager {
public:
    static RuntimePermissionManager* getInstance();
    std::function<void(int requestCode, bool granted)> onPermissionGrantedResult;
    void requestRuntimePermissions(int requestCode, int mask);
};

}  // namespace studio
