#include "bridge/RuntimePermissionManager.h"

#include "base/Trace.h"
#include "bridge/HostBridge.h"

namespace studio {

RuntimePermissionManager* RuntimePermissionManager::getInstance() {
    static RuntimePermissionManager m;
    return &m;
}

void RuntimePermissionManager::requestRuntimePermissions(int requestCode, int mask) {
    bool granted = HostBridge::get()->requestPermission(requestCode, mask);
    HostBridge::later([this, requestCode, mask, granted] {
        eng::Trace::write("permission", {{"code", requestCode}, {"mask", mask}, {"granted", granted}});
        // The callback in force when the result arrives gets it.
        if (auto cb = onPermissionGrantedResult) cb(requestCode, granted);
    });
}

}  // namespace studio
