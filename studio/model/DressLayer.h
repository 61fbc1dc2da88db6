#pragma once

#include <string>
#include <vector>

#include "layer/StudioLayer.h"
#include "model/IconCache.h"

namespace eng {
class Armature;
}

namespace studio {

class Adapter;
class GridView;

// The base of the dress-up scene: the layout, the model, the wardrobe grid with its icon cache,
// items put on the model's bones, and pictures shown on a bone at a scale.
class DressLayer : public StudioLayer {
public:
    DressLayer();
    ~DressLayer() override;

    // The layout (false when it cannot load), then initModel, replaceModel, initGridAndAdapter.
    bool initWithCSBFile(const std::string& file) override;

    virtual void initModel() = 0;
    virtual void replaceModel() = 0;
    virtual void initGridAndAdapter() = 0;
    virtual void showGrid() = 0;
    virtual void hideGrid() = 0;
    virtual void itemClick(GridView* grid, long index);
    // The grid's adapter (an IAPAdapter) takes the category's cells and frames its choice.
    virtual void changeGridData(const std::string& category);
    // "<root>/<category>/icon".
    virtual std::string getIconPath(const std::string& category);
    // The item folders' root; the game sets it (the framework names no picture of the game).
    virtual std::string getDressRootPath();
    void setItemRootPath(const std::string& root) { _itemRoot = root; }
    // From the cache when loaded, else loadIconData (and cached).
    virtual std::vector<eng::Node*> getIconData(const std::string& category);
    virtual std::vector<eng::Node*> getIconDataInMap(const std::string& category);
    virtual bool isIconLoaded(const std::string& category);
    virtual std::vector<eng::Node*> loadIconData(const std::string& category);
    // Kept for scenes that want them; the base does nothing and names nothing.
    virtual void changeMakeUps(const std::string& category, long item);
    // Item pictures on the bones "<category>_<part>", "<root>/<category>/<item>_<part>.png", for
    // part 1 else "<item>.png"; each bone found shows display 0 (a sprite takes the picture). A
    // part without a picture shows no display when hideMissing, else stays as it was.
    virtual void changeClothes(const std::string& category, long item, bool hideMissing);
    virtual std::string getIconName(const std::string& category, long item);

    // The node becomes the bone's display 0, shown, scaled by `scale` and placed at the bone's
    // rest position times (1 - scale), so that it stays centred on the bone. Without a model it
    // logs "dress model 未初始化...".
    void changeSkinWithScale(const std::string& boneName, eng::Node* node, float scale);

    // initModel hands the model over here (retained).
    void setModel(eng::Armature* model);
    eng::Armature* getModel() const { return _model; }
    void setGrid(GridView* grid) { _grid = grid; }
    GridView* getGrid() const { return _grid; }
    void setAdapter(Adapter* adapter) { _adapter = adapter; }
    Adapter* getAdapter() const { return _adapter; }
    void setCurrentCategory(const std::string& category) { _currentCategory = category; }
    const std::string& getCurrentCategory() const { return _currentCategory; }

protected:
    void setIconDataInMap(const std::string& category, const std::vector<eng::Node*>& cells);

private:
    eng::Armature* _model = nullptr;  // retained
    GridView* _grid = nullptr;
    Adapter* _adapter = nullptr;
    std::string _currentCategory;
    IconCache _iconCache;

private:
    std::string _itemRoot;
};

}  // namespace studio
