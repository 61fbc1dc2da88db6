#include "model/SpaLayer.h"

#include "armature/Armature.h"
#include "armature/Bone.h"
#include "base/Log.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "model/ModelBones.h"
#include "paint/ScribbleNode.h"
#include "tool/OperateLogic.h"
#include "tool/Tool.h"
#include "tool/ToolPageControl.h"

namespace studio {

SpaLayer::SpaLayer() = default;

SpaLayer::~SpaLayer() {
    if (auto* d = eng::Director::getInstance()->getEventDispatcher()) {
        for (eng::EventListenerCustom* l : {_logicDoneListener, _logicBeginListener, _logicMoveListener})
            if (l) d->removeEventListener(l);
    }
    eng::safeRelease(_model);
}

bool SpaLayer::initWithCSBFile(const std::string& file) {
    if (!StudioLayer::initWithCSBFile(file)) return false;
    initModel();
    replaceModel();
    preHideModel();
    // Listening starts last, so no logic event reaches the scene before its model hooks have run.
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    _logicDoneListener =
        d->addCustomEventListener("logic_done", [this](eng::EventCustom* e) { logicDone(e); });
    _logicBeginListener =
        d->addCustomEventListener("logic_begin", [this](eng::EventCustom* e) { logicBegin(e); });
    _logicMoveListener =
        d->addCustomEventListener("logic_move", [this](eng::EventCustom* e) { logicMove(e); });
    return true;
}

void SpaLayer::onEnter() {
    StudioLayer::onEnter();
    attachToolCallbacks(false);
}

void SpaLayer::onExit() {
    StudioLayer::onExit();
}

void SpaLayer::initModel() {}
void SpaLayer::replaceModel() {}
void SpaLayer::preHideModel() {}
void SpaLayer::logicDone(eng::EventCustom*) {}
void SpaLayer::logicBegin(eng::EventCustom*) {}
void SpaLayer::logicMove(eng::EventCustom*) {}

void SpaLayer::pageChange(long page) {
    // The page the swipe left, which is the one on screen even when the recorded page is not.
    ToolPageControl* pager = getToolPager();
    const long left = pager ? pager->getPreviousPage() : _currentPage;
    if (page != left && pager) {
        for (Tool* tool : pager->getTools(left))
            if (OperateLogic* logic = tool->getLogic()) logic->clearResults();
    }
    _currentPage = page;
}

void SpaLayer::pageChange(int page) {
    // The cast selects the long overload; a plain call would recurse here.
    pageChange(static_cast<long>(page));
}

ToolPageControl* SpaLayer::loadTools(const std::string& tableFile, float barHeight, float bottomMargin) {
    ToolPageControl* pager = loadToolPager(tableFile, barHeight, bottomMargin, _model);
    if (pager) _currentPage = pager->getCurrentPage();
    return pager;
}

void SpaLayer::setModel(eng::Armature* model) {
    eng::assignRetained(_model, model);
}

eng::Bone* SpaLayer::boneOf(const std::string& boneName) {
    if (!_model) {
        eng::log("模特未初始化...");
        return nullptr;
    }
    // Null here means the model lacks the bone, which is not logged, unlike a missing model.
    return _model->getBone(boneName);
}

void SpaLayer::changeBoneSkin(const std::string& boneName, const std::string& picture) {
    if (eng::Bone* bone = boneOf(boneName)) ModelBones::changeSkin(bone, picture, true);
}

void SpaLayer::hideBone(const std::string& boneName) {
    ModelBones::setShown(boneOf(boneName), false);
}

void SpaLayer::showBone(const std::string& boneName) {
    ModelBones::setShown(boneOf(boneName), true);
}

bool SpaLayer::isBoneShow(const std::string& boneName) {
    eng::Bone* bone = boneOf(boneName);
    if (!bone) return true;
    eng::Node* display = bone->getDisplayRenderNode();
    return display && display->getOpacity() != 0;
}

void SpaLayer::fadeBoneSkinOut(const std::string& boneName, float seconds) {
    eng::Bone* bone = boneOf(boneName);
    // The bone is tested first because isBoneShow answers true for a missing one. A bone at
    // opacity 0 is skipped, having nothing left to fade.
    if (!bone || !bone->getDisplayRenderNode() || !isBoneShow(boneName)) return;
    // A painting canvas needs its own fade, which also leaves it clear; fadeDisplay would lower
    // the opacity and keep the paint.
    if (auto* canvas = dynamic_cast<ScribbleNode*>(bone->getDisplayRenderNode()))
        OperateLogic::fadeCanvasOut(canvas, seconds);
    else
        ModelBones::fadeDisplay(bone, seconds, false);
}

void SpaLayer::fadeBoneSkinIn(const std::string& boneName, float seconds) {
    // There is no shown test here, since a hidden bone is the usual start; a canvas takes this
    // plain fade too.
    ModelBones::fadeDisplay(boneOf(boneName), seconds, true);
}

}  // namespace studio
