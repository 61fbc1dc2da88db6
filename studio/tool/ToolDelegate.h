#pragma once

#include <string>

namespace eng {
class Armature;
class Node;
}  // namespace eng

namespace studio {

class Tool;
class ToolPageControl;

// What a tool scene answers to the tool manager and its tool pager, as virtual operations the
// scene overrides: the model layers derive from it beside their layer kit.
class ToolDelegate {
public:
    virtual ~ToolDelegate();

    virtual void toolAdded(Tool* tool);
    virtual bool touchTool(Tool* tool);
    virtual void toolCanNotUse(Tool* tool);
    // A tool touchTool refuses by now leaves use.
    virtual void toolBegin(Tool* tool);
    virtual void toolMove(Tool* tool);
    virtual void toolEnd(Tool* tool);
    virtual void toolClick(Tool* tool);
    // What the pager calls on a swipe.
    virtual void pageChange(int page);

    ToolPageControl* getToolPager() const { return _toolPager; }

    // The pager centred at the bottom of its slot (20 points up, depth 50), as both tool scenes
    // show it.
    static void placeToolPager(ToolPageControl* pager, eng::Node* slot);

protected:
    // The tool manager's callbacks call this delegate's operations; the click only when asked.
    void attachToolCallbacks(bool withClick);
    // The tools of the table on pages, their beans carrying the model; the pager is kept
    // (retained), its swipes reach pageChange(int) and toolAdded runs for each tool. Null, keeping
    // the pager there was, when the table cannot be read.
    ToolPageControl* loadToolPager(const std::string& tableFile, float barHeight, float bottomMargin,
                                   eng::Armature* model);

private:
    ToolPageControl* _toolPager = nullptr;  // retained
};

}  // namespace studio
