#pragma once

#include <functional>

#include "node/Node.h"

namespace eng {
class EventListenerTouchOneByOne;
}

namespace studio {

// The host's "more games" button: a coloured square with a label, with its own touch listener
// (a tap that starts and ends on it, swallowed). The game decides what a click does.
class KVRMoreGameButton final : public eng::Node {
public:
    KVRMoreGameButton();
    ~KVRMoreGameButton() override;
    // `pulsing`: the button breathes gently to draw the eye.
    static KVRMoreGameButton* create(bool pulsing);
    bool init(bool pulsing);
    using eng::Node::init;

    // Adds the button to `parent` (moving it from any other parent) and shows it; `fadeIn` shows it
    // over a short fade.
    void showButton(eng::Node* parent, bool fadeIn);
    void setClickCall(std::function<void()> onClick) { _onClick = std::move(onClick); }

    static constexpr float kSide = 96;

private:
    bool hit(const eng::Vec2& world) const;

    std::function<void()> _onClick;
    eng::EventListenerTouchOneByOne* _listener = nullptr;  // retained
};

}  // namespace studio
