#pragma once

#include <functional>
#include <string>
#include <vector>

#include "node/Node.h"

namespace eng {
class EventListenerTouchOneByOne;
class Sprite;
class Touch;
}  // namespace eng

namespace studio {

class CSVParse;
class Tool;

// The tool pages of a scene, built from a tools table: one tool a row, on the page its "page"
// column names; a tool is (page, position), both 1-based, position in row order within the page.
// Pages lie side by side and one shows at a time; a horizontal swipe that starts off the tools
// turns one page and reports the new page (1-based). setPage and scrollToPage report nothing.
// Every tool joins the tool manager as it is made, so the manager must be registered first; each
// tool node is named after its "tag" column.
class ToolPageControl final : public eng::Node {
public:
    using PageChangeCallback = std::function<void(long page)>;
    // Travel of a swipe that turns a page.
    static constexpr float kSwipeDistance = 60.0f;
    static constexpr float kTurnSeconds = 0.25f;

    ToolPageControl();
    ~ToolPageControl() override;
    // The table read through CSVParse; every bean carries the model. A missing table gives a
    // pager with no pages (and one log line).
    static ToolPageControl* create(const std::string& tableFile, float barHeight, float bottomMargin,
                                   eng::Node* model);
    bool init(const std::string& tableFile, float barHeight, float bottomMargin, eng::Node* model);
    using Node::init;

    // Null outside the pages or the page's tools.
    Tool* getTool(long page, long position) const;
    std::vector<Tool*> getTools(long page) const;
    // Every tool, page by page.
    std::vector<Tool*> getAllTools() const;
    long getPageCount() const { return static_cast<long>(_pages.size()); }
    long getToolCount(long page) const;
    long getCurrentPage() const { return _currentPage; }
    // The page a swipe turned away from, during its report (and after, until the next swipe).
    long getPreviousPage() const { return _previousPage; }
    float getPageWidth() const { return _pageWidth; }

    // Shows the page at once.
    void setPage(long page);
    // Scrolls there in `seconds` and calls onDone at the end.
    void scrollToPage(long page, float seconds, const std::function<void()>& onDone);
    bool isScrolling() const { return _scrolling; }
    // Page dots: `current` for the page shown, `other` for the rest.
    void setIndicate(const std::string& current, const std::string& other);
    // While locked, swipes do nothing (the tools still take touches).
    void setTouchLock(bool lock) { _touchLock = lock; }
    bool isTouchLock() const { return _touchLock; }
    void setPageChaneCallback(const PageChangeCallback& cb) { _pageChange = cb; }

private:
    struct Page {
        eng::Node* node = nullptr;  // child of the strip
        std::vector<Tool*> tools;   // children of the page node
    };

    void buildTool(const CSVParse& table, size_t row, eng::Node* model);
    void layoutPage(Page& page);
    void placeStrip();
    void showOnly(long page);
    void updateDots();
    bool validPage(long page) const { return page >= 1 && page <= getPageCount(); }

    bool touchBegan(eng::Touch* touch);
    void touchEnded(eng::Touch* touch);

    std::vector<Page> _pages;
    eng::Node* _strip = nullptr;  // child: the pages side by side
    eng::Node* _dots = nullptr;   // child
    std::vector<eng::Sprite*> _dotSprites;
    std::string _dotOn, _dotOff;
    float _pageWidth = 640;
    float _barHeight = 0;
    float _bottomMargin = 0;
    long _currentPage = 1;
    long _previousPage = 1;
    bool _scrolling = false;
    bool _touchLock = false;
    PageChangeCallback _pageChange;
    eng::EventListenerTouchOneByOne* _listener = nullptr;  // retained
    eng::Vec2 _swipeStart;
    bool _swiping = false;
};

}  // namespace studio
