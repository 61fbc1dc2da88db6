#pragma once

namespace studio {

// A layer that wants the back key. Returning true ends the key's way down the layers.
class KeypadDelegate {
public:
    virtual ~KeypadDelegate();
    virtual bool onBackKeyDown() { return false; }
};

}  // namespace studio
