/*
 * Paints a target picture on a bone at a fixed pace instead of at each move event. touchDown()
 * prepares the canvas and starts a timer, touchMove() only records the finger, and paintPath()
 * joins the last painted point to the recorded one. touchEnd() paints what is left and stops the
 * timer.
 */
#include "logic/Logic_2.h"

#include "armature/Armature.h"
#include "logic/LogicCanvas.h"
#include "paint/ScribbleArmatureNode.h"
#include "tool/CreateDynamic.h"

namespace studio {

namespace {
const char* const kPaintKey = "logic_2_paint";
}

CreateDynamic* Logic_2::Logic_2gd = new CreateDynamic("Logic_2", &Logic_2::createRuntime);

Logic_2* Logic_2::createRuntime() {
    return eng::createAutoreleased<Logic_2>();
}

Logic_2::~Logic_2() {
    eng::safeRelease(_scribble);
}

void Logic_2::dataRefresh() {
    OperateLogic::dataRefresh();
    _armature = LogicCanvas::armatureOf(_bean);
    // canvasOnBone() gives null for a null armature, so a canvas here implies a valid _armature,
    // which touchDown() relies on.
    eng::assignRetained(_scribble,
                        LogicCanvas::canvasOnBone(_armature, _bean.getBoneName(), _bean.getTargetPath(),
                                                  _bean.getBrushPath(), true));
}

void Logic_2::touchDown(const eng::Vec2& point) {
    OperateLogic::touchDown(point);
    if (_scribble) {
        _scribble->setArmatureTransform(_armature->getNodeToWorldTransform());
        _scribble->useTarget(_bean.getTargetPath());
        _scribble->useBrush(_bean.getBrushPath(), 0, 1.0f);
        _scribble->setBrushSolid(true, 1.0f);
        // A dot at the touch point lets a tap without movement leave a mark.
        _scribble->paint(point);
    }
    // Both points start equal, so the first tick paints nothing until the finger has moved.
    _painted = _finger = point;
    _painting = true;
    schedule([this](float dt) { paintPath(dt); }, kPaintInterval, kPaintKey);
    sendLogicEvent("logic_begin", _tool, _bean.getBoneName());
}

void Logic_2::touchMove(const eng::Vec2& previous, const eng::Vec2& current) {
    OperateLogic::touchMove(previous, current);
    _finger = current;
}

void Logic_2::paintPath(float) {
    if (!_painting || !_scribble) return;
    // Moves that arrive between two ticks become one straight stretch; a resting finger adds no
    // paint.
    if (_finger != _painted) _scribble->paint(_painted, _finger);
    _painted = _finger;
}

void Logic_2::touchEnd(const eng::Vec2& point) {
    OperateLogic::touchEnd(point);
    // The last stretch of the path, then no more.
    paintPath(0);
    // This must follow the paintPath() call, which returns at once when _painting is false.
    _painting = false;
    unschedule(kPaintKey);
    sendLogicEvent("logic_done", _tool, _bean.getBoneName());
}

}  // namespace studio
