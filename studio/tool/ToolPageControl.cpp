#include "tool/ToolPageControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "action/ActionInterval.h"
#include "base/Log.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"
#include "node/Sprite.h"
#include "screen/CMVisibleRect.h"
#include "table/CSVParse.h"
#include "tool/OperateLogic.h"
#include "tool/RuntimeFactory.h"
#include "tool/Tool.h"
#include "tool/ToolBean.h"
#include "tool/ToolManager.h"

namespace studio {

namespace {

constexpr float kDotSpacing = 30.0f;
// Tools are shrunk to leave this share of their slot free.
constexpr float kToolFill = 0.9f;

// "x;y" (or "x,y", braces allowed) as fractions; the centre when it does not read.
eng::Vec2 readPoint(const std::string& cell) {
    // Braces, quotes and spaces go first, so {0.5; 0.25} becomes 0.5;0.25 and gives (0.5, 0.25).
    // The second number must reach the end of the text: 0,5;0,5 splits at the first comma, the
    // second number stops at the semicolon, and the result is the centre.
    std::string s;
    for (char c : cell)
        if (c != '{' && c != '}' && c != '"' && c != ' ') s += c;
    const size_t sep = s.find_first_of(";,");
    if (sep == std::string::npos) return eng::Vec2(0.5f, 0.5f);
    char* end = nullptr;
    const float x = std::strtof(s.c_str(), &end);
    const bool xOk = end == s.c_str() + sep;
    const float y = std::strtof(s.c_str() + sep + 1, &end);
    const bool yOk = end != s.c_str() + sep + 1 && *end == '\0';
    if (!xOk || !yOk || !std::isfinite(x) || !std::isfinite(y)) return eng::Vec2(0.5f, 0.5f);
    return eng::Vec2(x, y);
}

// The order must follow Tool::State, because buildTool uses the index as the state.
const char* const kEffectColumns[Tool::kStateCount] = {"defaultEffect", "beforeEffect", "usingEffect",
                                                       "afterEffect", "clickEffect"};

}  // namespace

ToolPageControl::ToolPageControl() = default;

ToolPageControl::~ToolPageControl() {
    if (_listener) {
        if (auto* d = eng::Director::getInstance()->getEventDispatcher()) d->removeEventListener(_listener);
        // The handlers capture this, so they are emptied in case something else still holds the
        // listener.
        _listener->onTouchBegan = nullptr;
        _listener->onTouchEnded = nullptr;
        _listener->onTouchCancelled = nullptr;
        eng::safeRelease(_listener);
    }
}

ToolPageControl* ToolPageControl::create(const std::string& tableFile, float barHeight, float bottomMargin,
                                         eng::Node* model) {
    return eng::createAutoreleased<ToolPageControl>(tableFile, barHeight, bottomMargin, model);
}

bool ToolPageControl::init(const std::string& tableFile, float barHeight, float bottomMargin,
                           eng::Node* model) {
    if (!Node::init()) return false;
    const float design = CMVisibleRect::getDesignSize().width;
    _pageWidth = design > 0 ? design : 640.0f;
    _barHeight = barHeight;
    _bottomMargin = bottomMargin;
    setContentSize(eng::Size(_pageWidth, barHeight));
    _strip = eng::Node::create();
    addChild(_strip, 0);
    _dots = eng::Node::create();
    addChild(_dots, 1);

    _listener = eng::EventListenerTouchOneByOne::create();
    _listener->retain();
    _listener->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return touchBegan(t); };
    _listener->onTouchEnded = [this](eng::Touch* t, eng::Event*) { touchEnded(t); };
    _listener->onTouchCancelled = [this](eng::Touch*, eng::Event*) { _swiping = false; };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener,
                                                                                               this);

    CSVParse table;
    if (!table.openFile(tableFile)) {
        eng::log("ToolPageControl: the tools table %s cannot be read; no tools", tableFile.c_str());
        // Still a success: the control exists without pages, and setPage and swipes then do
        // nothing.
        return true;
    }
    for (size_t row = 0; row < table.getRows(); ++row) buildTool(table, row, model);
    // The slot width depends on a page's final number of tools, so layout waits until the rows are
    // read.
    for (Page& page : _pages) layoutPage(page);
    setPage(1);
    return true;
}

void ToolPageControl::buildTool(const CSVParse& table, size_t row, eng::Node* model) {
    const std::string& pageCell = table.getData(row, "page");
    char* end = nullptr;
    const long page = std::strtol(pageCell.c_str(), &end, 10);
    if (pageCell.empty() || *end != '\0' || page < 1 || page > 1000) {
        eng::log("ToolPageControl: row %zu of the tools table has no page (\"%s\"); skipped", row + 1,
                 pageCell.c_str());
        return;
    }
    while (getPageCount() < page) {
        Page p;
        p.node = eng::Node::create();
        p.node->setContentSize(getContentSize());
        _strip->addChild(p.node);
        _pages.push_back(p);
    }

    Tool* tool = Tool::create(table.getData(row, "defaultImg"), table.getData(row, "selectImg"),
                              table.getData(row, "useImg"), readPoint(table.getData(row, "dragPoint")));
    if (!tool) return;
    tool->setToolTag(table.getData(row, "tag"));
    // Named after its tag, so dumps and scripts can tell the tools apart.
    tool->setName(tool->getToolTag());
    tool->setResponsePoint(readPoint(table.getData(row, "responsePoint")));
    tool->setActionPoint(readPoint(table.getData(row, "actionPoint")));
    for (int i = 0; i < Tool::kStateCount; ++i) tool->setEffectName(i, table.getData(row, kEffectColumns[i]));

    const std::string& logicName = table.getData(row, "logic");
    OperateLogic* logic = nullptr;
    if (!logicName.empty() && logicName != "none") {
        logic = RuntimeFactory::getRuntimeByName<OperateLogic>(logicName);
        if (!logic)
            eng::log("ToolPageControl: no logic named %s; tool %s gets a plain one", logicName.c_str(),
                     tool->getToolTag().c_str());
    }
    if (!logic) logic = OperateLogic::create();
    if (logic) {
        logic->setContentLayer(ToolManager::getInstance()->getLayer());
        tool->setLogic(logic);
    }

    Page& p = _pages[static_cast<size_t>(page - 1)];
    p.node->addChild(tool);
    p.tools.push_back(tool);
    ToolManager::getInstance()->addTool(tool);

    ToolBean bean;
    bean.setTarget(model);
    bean.setBoneName(table.getData(row, "boneName"));
    bean.setBrushPath(table.getData(row, "brushPath"));
    bean.setTargetPath(table.getData(row, "targetPath"));
    bean.setParticle(table.getData(row, "particle"));
    bean.setSoundLoop(table.getData(row, "soundLoop"));
    bean.setSoundClick(table.getData(row, "soundClick"));
    tool->setLogicData(bean);
}

void ToolPageControl::layoutPage(Page& page) {
    const size_t n = page.tools.size();
    if (n == 0) return;
    // For a width of 640 and four tools a slot is 160, the centres are 80, 240, 400 and 560, and a
    // tool 200 wide is scaled by 144 / 200 = 0.72. Tools are never enlarged. With a bar of 150 and
    // a margin of 30, room is 120 and the tools sit at y 90.
    const float slot = _pageWidth / static_cast<float>(n);
    // The floor of 1 keeps the scale positive when the margin is as large as the bar.
    const float room = std::max(1.0f, _barHeight - _bottomMargin);
    for (size_t i = 0; i < n; ++i) {
        Tool* tool = page.tools[i];
        const eng::Size& s = tool->getContentSize();
        float scale = 1;
        if (s.width > 0) scale = std::min(scale, kToolFill * slot / s.width);
        if (s.height > 0) scale = std::min(scale, kToolFill * room / s.height);
        tool->setScale(scale);
        tool->setPosition(slot * (static_cast<float>(i) + 0.5f), _bottomMargin + room / 2);
    }
}

Tool* ToolPageControl::getTool(long page, long position) const {
    if (!validPage(page)) return nullptr;
    const auto& tools = _pages[static_cast<size_t>(page - 1)].tools;
    if (position < 1 || position > static_cast<long>(tools.size())) return nullptr;
    return tools[static_cast<size_t>(position - 1)];
}

std::vector<Tool*> ToolPageControl::getTools(long page) const {
    if (!validPage(page)) return {};
    return _pages[static_cast<size_t>(page - 1)].tools;
}

std::vector<Tool*> ToolPageControl::getAllTools() const {
    std::vector<Tool*> all;
    for (const Page& p : _pages) all.insert(all.end(), p.tools.begin(), p.tools.end());
    return all;
}

long ToolPageControl::getToolCount(long page) const {
    return validPage(page) ? static_cast<long>(_pages[static_cast<size_t>(page - 1)].tools.size()) : 0;
}

void ToolPageControl::placeStrip() {
    for (size_t i = 0; i < _pages.size(); ++i)
        _pages[i].node->setPosition(_pageWidth * static_cast<float>(i), 0);
    // For page 3 at width 640 the strip stands at -1280 and the page at 1280 within it, so the two
    // cancel out.
    _strip->setPosition(-_pageWidth * static_cast<float>(_currentPage - 1), 0);
}

void ToolPageControl::showOnly(long page) {
    for (size_t i = 0; i < _pages.size(); ++i) _pages[i].node->setVisible(static_cast<long>(i) + 1 == page);
}

void ToolPageControl::setPage(long page) {
    if (getPageCount() == 0) return;
    if (!validPage(page)) {
        eng::log("ToolPageControl::setPage: no page %ld (1..%ld)", page, getPageCount());
        return;
    }
    // A slide cut short does not reach its CallFunc, so _scrolling is cleared here and that
    // slide's onDone is not called.
    _strip->stopAllActions();
    _scrolling = false;
    _currentPage = page;
    placeStrip();
    showOnly(page);
    updateDots();
}

void ToolPageControl::scrollToPage(long page, float seconds, const std::function<void()>& onDone) {
    if (!validPage(page)) {
        eng::log("ToolPageControl::scrollToPage: no page %ld (1..%ld)", page, getPageCount());
        // A bad page still reports done, so a caller waiting for it is not left hanging.
        if (onDone) onDone();
        return;
    }
    _strip->stopAllActions();
    // Changes at the start of the slide, so the dots already show the new page while the strip is
    // moving.
    _currentPage = page;
    updateDots();
    // Every page shows while the strip slides from where it stands; only the new one once it stops.
    for (Page& p : _pages) p.node->setVisible(true);
    _scrolling = true;
    const eng::Vec2 target(-_pageWidth * static_cast<float>(page - 1), 0);
    _strip->runAction(eng::Sequence::create(eng::MoveTo::create(std::max(0.0f, seconds), target),
                                            eng::CallFunc::create([this, onDone]() {
                                                _scrolling = false;
                                                showOnly(_currentPage);
                                                if (onDone) onDone();
                                            })));
}

void ToolPageControl::setIndicate(const std::string& current, const std::string& other) {
    _dotOn = current;
    _dotOff = other;
    _dots->removeAllChildren();
    _dotSprites.clear();
    const long n = getPageCount();
    // Centres the row: three pages at width 640 give left = 320 - 30 = 290 and dots at 290, 320
    // and 350.
    const float left = _pageWidth / 2 - kDotSpacing * static_cast<float>(n - 1) / 2;
    for (long i = 0; i < n; ++i) {
        eng::Sprite* dot = eng::Sprite::create(other);
        if (!dot) dot = eng::Sprite::create();
        dot->setPosition(left + kDotSpacing * static_cast<float>(i), _bottomMargin / 2);
        _dots->addChild(dot);
        _dotSprites.push_back(dot);
    }
    updateDots();
}

void ToolPageControl::updateDots() {
    for (size_t i = 0; i < _dotSprites.size(); ++i) {
        const std::string& file = static_cast<long>(i) + 1 == _currentPage ? _dotOn : _dotOff;
        if (!file.empty()) _dotSprites[i]->setTexture(file);
    }
}

bool ToolPageControl::touchBegan(eng::Touch* touch) {
    _swiping = false;
    if (_touchLock || _scrolling || getPageCount() < 2) return false;
    // A hidden ancestor hides this control while its own flag stays true, so the whole chain is
    // checked.
    for (const eng::Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!eng::Rect(0, 0, getContentSize().width, getContentSize().height).containsPoint(p)) return false;
    _swipeStart = touch->getLocation();
    _swiping = true;
    return true;
}

void ToolPageControl::touchEnded(eng::Touch* touch) {
    if (!_swiping) return;
    _swiping = false;
    // A drag that went down on a tool belongs to the tool.
    if (_touchLock || _scrolling || ToolManager::getInstance()->isTouchOnTool()) return;
    const eng::Vec2 d = touch->getLocation() - _swipeStart;
    // The move must be long enough and more sideways than upright: (-80, 30) turns to the next
    // page if 80 reaches kSwipeDistance, while (50, 50) does nothing.
    if (std::fabs(d.x) < kSwipeDistance || std::fabs(d.x) <= std::fabs(d.y)) return;
    // Pages do not wrap: a drag to the right on page 1 gives 0 and is dropped.
    const long page = _currentPage + (d.x < 0 ? 1 : -1);
    if (!validPage(page)) return;
    eng::RefGuard keep(this);
    // Recorded before scrollToPage overwrites _currentPage.
    _previousPage = _currentPage;
    scrollToPage(page, kTurnSeconds, nullptr);
    // Runs as the slide starts, not when it ends, and only for swipes: setPage and scrollToPage do
    // not call it themselves. The copy lets the callback replace itself, and the guard above lets
    // it remove this control.
    if (_pageChange) {
        PageChangeCallback cb = _pageChange;
        cb(page);
    }
}

}  // namespace studio
