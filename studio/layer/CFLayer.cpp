/*
 * Builds three stacked child layers, routes added nodes to them, and registers with the keypad
 * centre for as long as the layer is entered. init must succeed before nodes are added, since the
 * parts are created there; until then an add is logged and dropped.
 */
#include "layer/CFLayer.h"

#include "base/Log.h"
#include "layer/KeypadDispatchCenter.h"

namespace studio {

CFLayer* CFLayer::create() {
    return eng::createAutoreleased<CFLayer>();
}

bool CFLayer::init() {
    if (!eng::Layer::init()) return false;
    _bgLayer = eng::Layer::create();
    _contentLayer = eng::Layer::create();
    _uiLayer = eng::Layer::create();
    if (!_bgLayer || !_contentLayer || !_uiLayer) return false;
    addChild(_bgLayer, kBgZOrder);
    addChild(_contentLayer, kContentZOrder);
    addChild(_uiLayer, kUIZOrder);
    return true;
}

namespace {
void addTo(eng::Layer* part, const char* what, eng::Node* node, int z, int tag) {
    if (!part) {
        eng::log("CFLayer::%s: the layer was not initialised; node ignored", what);
        return;
    }
    if (tag == eng::kInvalidTag)
        part->addChild(node, z);
    else
        part->addChild(node, z, tag);
}
}  // namespace

void CFLayer::addToBgLayer(eng::Node* node, int z, int tag) {
    addTo(_bgLayer, "addToBgLayer", node, z, tag);
}
void CFLayer::addToContentLayer(eng::Node* node, int z, int tag) {
    addTo(_contentLayer, "addToContentLayer", node, z, tag);
}
void CFLayer::addToUILayer(eng::Node* node, int z, int tag) {
    addTo(_uiLayer, "addToUILayer", node, z, tag);
}

void CFLayer::onEnter() {
    // Before the children enter, so that a layer inside this one (a button bar) is newer.
    if (!isRunning()) KeypadDispatchCenter::getInstance()->addDelegate(this);
    eng::Layer::onEnter();
}

void CFLayer::onExit() {
    // Leaves the list before the children exit, so the back key is no longer offered to a layer on
    // its way out.
    KeypadDispatchCenter::getInstance()->removeDelegate(this);
    eng::Layer::onExit();
}

}  // namespace studio
