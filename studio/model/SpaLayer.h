#pragma once

#include <string>

#include "layer/StudioLayer.h"
#include "tool/ToolDelegate.h"

namespace eng {
class Armature;
class Bone;
class EventCustom;
class EventListenerCustom;
}  // namespace eng

namespace studio {

class ToolPageControl;

// The base of a tool scene over a model armature: the layout, the model (made by initModel), the
// tool pager, the tool manager's callbacks and the logics' events as virtual operations, and bone
// picture changes. A scene derives from it and overrides what it reacts to.
class SpaLayer : public StudioLayer, public ToolDelegate {
public:
    SpaLayer();
    ~SpaLayer() override;

    // The layout (false when it cannot load), then initModel, replaceModel and preHideModel, then
    // listeners for "logic_done", "logic_begin" and "logic_move".
    bool initWithCSBFile(const std::string& file) override;
    // The kit's step, then the tool manager's touchTool, toolCanNotUse, toolBegin, toolMove and
    // toolEnd call this layer's virtual operations (toolClick is the scene's to set).
    void onEnter() override;
    void onExit() override;

    virtual void initModel();
    virtual void replaceModel();
    virtual void preHideModel();
    virtual void logicDone(eng::EventCustom* event);
    virtual void logicBegin(eng::EventCustom* event);
    virtual void logicMove(eng::EventCustom* event);
    // When the page differs from the one left, the results of the left page's tools are cleared;
    // the page is recorded.
    virtual void pageChange(long page);
    // What the pager calls on a swipe: a scene overrides it (running the base step, this one,
    // first); the base runs pageChange(long).
    void pageChange(int page) override;

    // The tools of the table on pages, their beans carrying the model; the swipes reach
    // pageChange(int); toolAdded runs for each tool. The tool manager must be registered first.
    ToolPageControl* loadTools(const std::string& tableFile, float barHeight, float bottomMargin);

    // With no model each logs "模特未初始化..."; a missing bone does nothing.
    void changeBoneSkin(const std::string& boneName, const std::string& picture);
    void hideBone(const std::string& boneName);
    void showBone(const std::string& boneName);
    // Opacity not 0; false for a bone without a display, true for a missing bone.
    bool isBoneShow(const std::string& boneName);
    // Only a shown bone; a painting canvas darkens as it fades and is clear afterwards.
    void fadeBoneSkinOut(const std::string& boneName, float seconds);
    void fadeBoneSkinIn(const std::string& boneName, float seconds);

    // initModel makes the model and hands it over here (retained).
    void setModel(eng::Armature* model);
    eng::Armature* getModel() const { return _model; }
    long getCurrentPage() const { return _currentPage; }
    void setCurrentPage(long page) { _currentPage = page; }

protected:
    // The model's bone; null (logging the missing model) without a model.
    eng::Bone* boneOf(const std::string& boneName);

private:
    eng::Armature* _model = nullptr;  // retained
    long _currentPage = 1;
    eng::EventListenerCustom* _logicDoneListener = nullptr;
    eng::EventListenerCustom* _logicBeginListener = nullptr;
    eng::EventListenerCustom* _logicMoveListener = nullptr;
};

}  // namespace studio
