#include "logic/Logic_10.h"

#include "armature/Armature.h"
#include "base/StringFormat.h"
#include "logic/LogicCanvas.h"
#include "paint/ScribbleArmatureNode.h"
#include "platform/FileUtils.h"
#include "tool/CreateDynamic.h"

namespace studio {

CreateDynamic* Logic_10::Logic_10gd = new CreateDynamic("Logic_10", &Logic_10::createRuntime);

Logic_10* Logic_10::createRuntime() {
    return eng::createAutoreleased<Logic_10>();
}

Logic_10::~Logic_10() {
    eng::safeRelease(_scribble);
}

std::string Logic_10::targetFor(long index) const {
    const std::string name = eng::format("makeup/%s/%ld.png", _bean.getTargetPath().c_str(), index);
    const std::string full = eng::FileUtils::getInstance()->fullPathForFilename(name);
    return full.empty() ? name : full;
}

void Logic_10::dataRefresh() {
    OperateLogic::dataRefresh();
    eng::safeRelease(_scribble);
    _armature = LogicCanvas::armatureOf(_bean);
    if (!_armature) return;
    _target = targetFor(_index);
    eng::assignRetained(_scribble, LogicCanvas::canvasOnBone(_armature, _bean.getBoneName(), _target,
                                                             _bean.getBrushPath(), true));
}

void Logic_10::touchDown(const eng::Vec2& point) {
    OperateLogic::touchDown(point);
    if (!_scribble) return;
    _scribble->setArmatureTransform(_armature->getNodeToWorldTransform());
    _scribble->useTarget(_target);
    // Only stroke type 0 is passed, without a brush path, so the canvas goes on with the brush
    // picture it has.
    _scribble->useBrush(0);
    _scribble->getScribble()->setTargetSolid(true, 1.0f);
    addResult(_scribble);
}

void Logic_10::touchMove(const eng::Vec2& previous, const eng::Vec2& current) {
    OperateLogic::touchMove(previous, current);
    if (_scribble) _scribble->paint(previous, current);
}

// Only the index and the path change here. The canvas receives _target in touchDown(), so a stroke
// under way keeps its picture.
void Logic_10::updateIndex(long index) {
    Logic_MakeUp::updateIndex(index);
    _target = targetFor(index);
}

// _scribble is not released here: the reference stays with this logic while the paint fades.
void Logic_10::clearResults() {
    OperateLogic::clearResults();
    if (_scribble) fadeCanvasOut(_scribble, 0.3f);
}

}  // namespace studio
