#pragma once

#include "layer/KeypadDelegate.h"
#include "node/Layer.h"

namespace studio {

// A scene layer in three full-screen parts: background (z 0), content (z 50) and interface
// (z 100). The parts stay at the origin, unscaled, so world points can be used as local
// positions in each. While entered, the layer is offered the back key.
class CFLayer : public eng::Layer, public KeypadDelegate {
public:
    static constexpr int kBgZOrder = 0;
    static constexpr int kContentZOrder = 50;
    static constexpr int kUIZOrder = 100;

    static CFLayer* create();
    bool init() override;

    // Plain adds; without a tag the node keeps its own.
    void addToBgLayer(eng::Node* node, int z = 0, int tag = eng::kInvalidTag);
    void addToContentLayer(eng::Node* node, int z = 0, int tag = eng::kInvalidTag);
    void addToUILayer(eng::Node* node, int z = 0, int tag = eng::kInvalidTag);

    eng::Layer* getBgLayer() const { return _bgLayer; }
    eng::Layer* getContentLayer() const { return _contentLayer; }
    eng::Layer* getUILayer() const { return _uiLayer; }

    void onEnter() override;
    void onExit() override;

protected:
    eng::Layer* _bgLayer = nullptr;  // children of this layer
    eng::Layer* _contentLayer = nullptr;
    eng::Layer* _uiLayer = nullptr;
};

}  // namespace studio
