/*
 * Logs the request and passes the animation type to the host bridge; the second argument is
 * ignored.
 */
#include "bridge/KVRMoreGameManager.h"

#include "base/Log.h"
#include "bridge/HostBridge.h"

namespace studio {

void KVRMoreGameManager::show(int animationType, void*) {
    eng::log("more games page (animation %d)", animationType);
    HostBridge::get()->showMoreGames(animationType);
}

}  // namespace studio
