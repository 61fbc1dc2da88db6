/*
 * Erases paint from several bones with one finger. dataRefresh() splits the bone list into pending
 * names; collectScribbleNodes() moves each name whose bone shows a canvas out of that list and
 * retains the canvas. touchDown() repeats the collecting and sets the eraser, then touchMove()
 * sends each stretch to every collected canvas.
 */
#include "logic/Logic_11.h"

#include <algorithm>

#include "armature/Armature.h"
#include "base/Log.h"
#include "logic/LogicCanvas.h"
#include "paint/ScribbleArmatureNode.h"
#include "table/FrameWorkHelper.h"
#include "tool/CreateDynamic.h"

namespace studio {

CreateDynamic* Logic_11::Logic_11gd = new CreateDynamic("Logic_11", &Logic_11::createRuntime);

Logic_11* Logic_11::createRuntime() {
    return eng::createAutoreleased<Logic_11>();
}

Logic_11::~Logic_11() {
    for (ScribbleArmatureNode* n : _nodes) n->release();
}

void Logic_11::dataRefresh() {
    OperateLogic::dataRefresh();
    _armature = LogicCanvas::armatureOf(_bean);
    for (ScribbleArmatureNode* n : _nodes) n->release();
    _nodes.clear();
    _pending.clear();
    if (!_armature) return;
    if (!FrameWorkHelper::splitWithForm(_bean.getBoneName(), _pending)) return;
    collectScribbleNodes();
}

bool Logic_11::addScibbleNodeByName(const std::string& boneName) {
    ScribbleArmatureNode* node = _armature ? LogicCanvas::canvasOf(_armature->getBone(boneName)) : nullptr;
    if (!node) return false;
    // A canvas already in the list is not retained again, so each entry matches exactly one
    // release in dataRefresh() or the destructor. The name still counts as found.
    if (std::find(_nodes.begin(), _nodes.end(), node) == _nodes.end()) {
        node->retain();
        _nodes.push_back(node);
    }
    return true;
}

void Logic_11::collectScribbleNodes() {
    // Counting down keeps the erase harmless: with three names, erasing index 1 moves only the
    // former index 2, which was already tried. An empty list ends the loop at once.
    for (size_t i = _pending.size(); i-- > 0;) {
        eng::log("bone name = %s", _pending[i].c_str());
        if (addScibbleNodeByName(_pending[i])) _pending.erase(_pending.begin() + static_cast<long>(i));
    }
}

void Logic_11::useEraser() {
    for (ScribbleArmatureNode* n : _nodes) {
        n->useBrush(_bean.getBrushPath(), 3, 1.0f);
        n->setBrushSolid(false, 1.0f);
    }
}

void Logic_11::touchDown(const eng::Vec2& point) {
    OperateLogic::touchDown(point);
    // Collecting must come before useEraser(), or a canvas that joins at this touch would paint
    // with its old brush.
    collectScribbleNodes();
    useEraser();
    if (_armature)
        for (ScribbleArmatureNode* n : _nodes) n->setArmatureTransform(_armature->getNodeToWorldTransform());
    sendLogicEvent("logic_begin", _tool, _bean.getBoneName());
}

void Logic_11::touchMove(const eng::Vec2& previous, const eng::Vec2& current) {
    OperateLogic::touchMove(previous, current);
    for (ScribbleArmatureNode* n : _nodes) n->paint(previous, current);
}

}  // namespace studio
