#pragma once

#include <map>
#include <string>
#include <vector>

#include "layer/StudioLayer.h"
#include "model/IconCache.h"
#include "tool/ToolDelegate.h"

namespace eng {
class Armature;
class Bone;
class Sprite;
}  // namespace eng

namespace studio {

class GridView;
class IAPAdapter;
class Tool;
class ToolPageControl;

// The base of the makeup scene: the layout, the model, the tool pager, an item grid with its
// adapter and icon cache, items put on the model's bones, and the render-out of the painted
// makeup into a picture.
class MakeUpLayer : public StudioLayer, public ToolDelegate {
public:
    MakeUpLayer();
    ~MakeUpLayer() override;

    // The layout (false when it cannot load), then initModel, replaceModel, initSaveBoneNames
    // and initGridAndAdapter.
    bool initWithCSBFile(const std::string& file) override;
    // The kit's step, then every tool manager callback calls this layer's virtual operations.
    void onEnter() override;
    void onExit() override;

    virtual void initModel() = 0;
    virtual void replaceModel() = 0;
    // Appends the bones whose displays make up the makeup picture, in drawing order.
    virtual void initSaveBoneNames(std::vector<std::string>& names) = 0;
    virtual void initGridAndAdapter() = 0;
    virtual void showGrid() = 0;
    virtual void hideGrid() = 0;
    virtual void clickCallback(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    virtual void itemClick(GridView* grid, long index);
    // The current tool is cleared and the grid hidden.
    virtual void pageChange(long page);
    // The tool's category (its bean's target path): none hides the grid; the current tool's hides
    // it and clears the current tool; another's becomes current and fills and shows the grid.
    void toolClick(Tool* tool) override;
    // "<root>/<category>/icon".
    virtual std::string getIconPath(const std::string& category);
    // The item folders' root; the game sets it (the framework names no picture of the game).
    virtual std::string getMakeUpRootPath();
    void setItemRootPath(const std::string& root) { _itemRoot = root; }
    // From the cache when loaded, else loadIconData (and cached).
    virtual std::vector<eng::Node*> getIconData(const std::string& category);
    virtual std::vector<eng::Node*> getIconDataInMap(const std::string& category);
    virtual bool isIconLoaded(const std::string& category);
    virtual std::vector<eng::Node*> loadIconData(const std::string& category);
    // The adapter takes the category's cells and frames its choice.
    virtual void changeGridData(const std::string& category);
    virtual void setMakeUpSizeAndScale(const eng::Size& size, float scale);
    // The saved bones' displays drawn, each in the model's own space shifted by
    // (width / 2 + x, y), into a transparent picture of the makeup size; a new sprite shows it
    // upright with premultiplied blending. Run before the model goes.
    virtual eng::Sprite* saveMakeUpSprite(float x, float y);
    // The same render-out for any bones, at the makeup size; with mipmaps, or smoothly sampled.
    eng::Sprite* saveBonesSprite(const std::vector<std::string>& boneNames, float x, float y, bool mipmaps);
    virtual eng::Sprite* getMakeUpSprite(const std::string& key);
    virtual void saveMakeUpInMap(const std::string& key, eng::Sprite* sprite);
    // Item pictures on the bones "<category>_<part>": "<root>/<category>/<item>_<part>.png", for
    // part 1 else "<item>.png" (neither: no display); display 0 is forced. False without a bone.
    virtual bool changeClothes(const std::string& category, long item);
    // What the pager calls on a swipe: a scene overrides it (running the base step first); the
    // base runs pageChange(long).
    void pageChange(int page) override;

    // As the spa's: beans carry the model, swipes reach pageChange(int), toolAdded for each tool.
    ToolPageControl* loadTools(const std::string& tableFile, float barHeight, float bottomMargin);
    // With no model it logs "模特未初始化..."; a missing bone does nothing.
    void changeBoneSkin(const std::string& boneName, const std::string& picture);

    // initModel hands the model over here (retained).
    void setModel(eng::Armature* model);
    eng::Armature* getModel() const { return _model; }
    Tool* getCurrentTool() const { return _currentTool; }
    void setCurrentTool(Tool* tool) { _currentTool = tool; }
    // Not retained: the scene's grid holds what it shows.
    void setGrid(GridView* grid) { _grid = grid; }
    GridView* getGrid() const { return _grid; }
    void setAdapter(IAPAdapter* adapter) { _adapter = adapter; }
    IAPAdapter* getAdapter() const { return _adapter; }
    const std::vector<std::string>& getSaveBoneNames() const { return _saveBoneNames; }
    const eng::Size& getMakeUpSize() const { return _makeUpSize; }
    float getMakeUpScale() const { return _makeUpScale; }

protected:
    void setIconDataInMap(const std::string& category, const std::vector<eng::Node*>& cells);

private:
    eng::Armature* _model = nullptr;  // retained
    Tool* _currentTool = nullptr;     // a tool of the pager
    GridView* _grid = nullptr;
    IAPAdapter* _adapter = nullptr;
    std::vector<std::string> _saveBoneNames;
    IconCache _iconCache;
    eng::Size _makeUpSize{512, 512};
    float _makeUpScale = 1;
    std::map<std::string, eng::Sprite*> _makeUpSprites;  // retained

private:
    std::string _itemRoot;
};

}  // namespace studio
