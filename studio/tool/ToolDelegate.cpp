#include "tool/ToolDelegate.h"

#include "armature/Armature.h"
#include "screen/CMVisibleRect.h"
#include "tool/Tool.h"
#include "tool/ToolManager.h"
#include "tool/ToolPageControl.h"

namespace studio {

namespace {
constexpr float kPagerBottom = 20;
constexpr int kPagerDepth = 50;
}  // namespace

ToolDelegate::~ToolDelegate() {
    if (_toolPager) _toolPager->setPageChaneCallback(nullptr);
    eng::safeRelease(_toolPager);
}

void ToolDelegate::toolAdded(Tool*) {}

bool ToolDelegate::touchTool(Tool*) {
    return true;
}

void ToolDelegate::toolCanNotUse(Tool*) {}

void ToolDelegate::toolBegin(Tool* tool) {
    if (!touchTool(tool)) ToolManager::getInstance()->toolExitUse();
}

void ToolDelegate::toolMove(Tool*) {}
void ToolDelegate::toolEnd(Tool*) {}
void ToolDelegate::toolClick(Tool*) {}
void ToolDelegate::pageChange(int) {}

void ToolDelegate::attachToolCallbacks(bool withClick) {
    auto* m = ToolManager::getInstance();
    m->setTouchToolCallback([this](Tool* t) { return touchTool(t); });
    m->setToolCanNotUseCallback([this](Tool* t) { toolCanNotUse(t); });
    m->setToolBeginCallback([this](Tool* t) { toolBegin(t); });
    m->setToolMoveCallback([this](Tool* t) { toolMove(t); });
    m->setToolEndCallback([this](Tool* t) { toolEnd(t); });
    if (withClick) m->setToolClickCallback([this](Tool* t) { toolClick(t); });
}

ToolPageControl* ToolDelegate::loadToolPager(const std::string& tableFile, float barHeight,
                                             float bottomMargin, eng::Armature* model) {
    ToolPageControl* pager = ToolPageControl::create(tableFile, barHeight, bottomMargin, model);
    if (!pager) return nullptr;
    if (_toolPager) _toolPager->setPageChaneCallback(nullptr);
    eng::assignRetained(_toolPager, pager);
    pager->setPageChaneCallback([this](long page) { pageChange(static_cast<int>(page)); });
    for (Tool* tool : pager->getAllTools()) toolAdded(tool);
    return pager;
}

void ToolDelegate::placeToolPager(ToolPageControl* pager, eng::Node* slot) {
    pager->setAnchorPoint(eng::Vec2(0.5f, 0));
    // The slot's centre as a design point: the placement adds the design offset back.
    const float x = slot->getContentSize().width / 2 - (CMVisibleRect::getVisibleSize().width - 640) / 2;
    CMVisibleRect::setPosition(pager, x, kPagerBottom, kBorderCenter, kBorderBottom);
    slot->addChild(pager, kPagerDepth);
}

}  // namespace studio
