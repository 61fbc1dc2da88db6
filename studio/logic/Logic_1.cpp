/*
 * Paints a target picture on one bone while the finger moves. dataRefresh() finds the armature,
 * touchDown() finds or makes the canvas and prepares it, and touchMove() paints each stretch. The
 * canvas is kept for later touches.
 */
#include "logic/Logic_1.h"

#include "armature/Armature.h"
#include "logic/LogicCanvas.h"
#include "paint/ScribbleArmatureNode.h"
#include "tool/CreateDynamic.h"

namespace studio {

CreateDynamic* Logic_1::Logic_1gd = new CreateDynamic("Logic_1", &Logic_1::createRuntime);

Logic_1* Logic_1::createRuntime() {
    return eng::createAutoreleased<Logic_1>();
}

Logic_1::~Logic_1() {
    eng::safeRelease(_scribble);
}

void Logic_1::dataRefresh() {
    OperateLogic::dataRefresh();
    _armature = LogicCanvas::armatureOf(_bean);
}

void Logic_1::touchDown(const eng::Vec2& point) {
    OperateLogic::touchDown(point);
    // A failed attempt leaves _scribble null, so the next touch down tries again; the false keeps
    // a missing bone out of the log.
    if (!_scribble && _armature)
        eng::assignRetained(_scribble,
                            LogicCanvas::canvasOnBone(_armature, _bean.getBoneName(), _bean.getTargetPath(),
                                                      _bean.getBrushPath(), false));
    if (!_scribble) return;
    _scribble->setArmatureTransform(_armature->getNodeToWorldTransform());
    // Other logics may have changed this shared canvas since the last touch (the eraser sets
    // stroke type 3, not solid), so target and brush are set anew.
    _scribble->useTarget(_bean.getTargetPath());
    _scribble->useBrush(_bean.getBrushPath(), 0, 1.0f);
    _scribble->setBrushSolid(true, 1.0f);
    _scribble->setBrushAlphaTestValue(0);
    addResult(_scribble);
}

void Logic_1::touchMove(const eng::Vec2& previous, const eng::Vec2& current) {
    OperateLogic::touchMove(previous, current);
    if (_scribble) _scribble->paint(previous, current);
}

}  // namespace studio
