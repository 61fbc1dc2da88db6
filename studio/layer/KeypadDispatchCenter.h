#pragma once

#include <cstddef>
#include <vector>

namespace eng {
class EventListenerKeyboard;
}

namespace studio {

class KeypadDelegate;

// Offers the back key to the entered layers, newest first, until one returns true.
class KeypadDispatchCenter {
public:
    static KeypadDispatchCenter* getInstance();
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    // Returns whether a delegate took the key.
    bool dispatchBackKey();
    size_t getDelegateCount() const { return _delegates.size(); }

private:
    KeypadDispatchCenter() = default;
    void ensureListener();

    std::vector<KeypadDelegate*> _delegates;  // oldest first
    eng::EventListenerKeyboard* _listener = nullptr;
};

}  // namespace studio
