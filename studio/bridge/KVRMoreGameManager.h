/*
 * Declares the one static call that opens the more games page.
 */
#pragma once

namespace studio {

class KVRMoreGameManager {
public:
    static void show(int animationType, void* extra);
};

}  // namespace studio
