#include "model/DressLayer.h"

#include "armature/Armature.h"
#include "armature/Bone.h"
#include "base/Log.h"
#include "grid/GridView.h"
#include "grid/IAPAdapter.h"
#include "model/ModelBones.h"

namespace studio {

DressLayer::DressLayer() = default;

DressLayer::~DressLayer() {
    eng::safeRelease(_model);
}

bool DressLayer::initWithCSBFile(const std::string& file) {
    if (!StudioLayer::initWithCSBFile(file)) return false;
    // The model steps come before the grid step, so the model setup has already run when the grid
    // and adapter are prepared.
    initModel();
    replaceModel();
    initGridAndAdapter();
    return true;
}

void DressLayer::itemClick(GridView*, long) {}

void DressLayer::changeGridData(const std::string& category) {
    const std::vector<eng::Node*> cells = getIconData(category);
    auto* adapter = dynamic_cast<IAPAdapter*>(_grid ? _grid->getAdapter() : nullptr);
    // The layer's own _adapter is used when there is no grid, or when the grid's adapter is
    // missing or of another type.
    if (!adapter) adapter = dynamic_cast<IAPAdapter*>(_adapter);
    if (!adapter) {
        ENG_ASSERT(false, "数据适配器Apdapter未初始化");
        // The return still protects the calls below where the assert does not stop the program.
        return;
    }
    adapter->setData(cells, category);
    adapter->defaultChoose();
}

std::string DressLayer::getIconPath(const std::string& category) {
    std::string root = getDressRootPath();
    // Root "dress" and category "hat" give "dress/hat/icon"; an empty root gives "hat/icon",
    // without a leading slash.
    return (root.empty() ? "" : root + "/") + category + "/icon";
}

std::string DressLayer::getDressRootPath() {
    if (_itemRoot.empty())
        eng::log("DressLayer: no item root set; item folders are looked for at the asset root");
    return _itemRoot;
}

std::vector<eng::Node*> DressLayer::getIconData(const std::string& category) {
    if (isIconLoaded(category)) return getIconDataInMap(category);
    std::vector<eng::Node*> cells = loadIconData(category);
    // The loaded cells are stored even when the list is empty.
    setIconDataInMap(category, cells);
    return cells;
}

std::vector<eng::Node*> DressLayer::getIconDataInMap(const std::string& category) {
    return _iconCache.get(category);
}

bool DressLayer::isIconLoaded(const std::string& category) {
    return _iconCache.isLoaded(category);
}

std::vector<eng::Node*> DressLayer::loadIconData(const std::string&) {
    return {};
}

void DressLayer::setIconDataInMap(const std::string& category, const std::vector<eng::Node*>& cells) {
    _iconCache.put(category, cells);
}

void DressLayer::changeMakeUps(const std::string&, long) {}

void DressLayer::changeClothes(const std::string& category, long item, bool hideMissing) {
    if (!_model) {
        ENG_ASSERT(false, "没有初始化dress界面的模特...");
        return;
    }
    ModelBones::putOnItem(_model, getDressRootPath(), category, item, hideMissing, hideMissing, false);
}

std::string DressLayer::getIconName(const std::string&, long) {
    return std::string();
}

void DressLayer::changeSkinWithScale(const std::string& boneName, eng::Node* node, float scale) {
    if (!_model) {
        eng::log("dress model 未初始化...");
        return;
    }
    eng::Bone* bone = _model->getBone(boneName);
    if (!bone || !node) return;
    const eng::BoneData* rest = bone->getBoneData();
    const eng::Vec2 at = rest ? eng::Vec2(rest->x, rest->y) : eng::Vec2::ZERO;
    // The offset keeps the bone's rest point fixed while the node scales. With rest (100, 40) and
    // scale 0.5 the node sits at (50, 20), and 50 + 0.5 * 100 is 100 again. Scale 1 gives no
    // offset, nor does a bone without rest data.
    node->setPosition(at * (1 - scale));
    node->setScale(scale);
    bone->addDisplay(node, 0);
    bone->changeDisplayWithIndex(0, true);
}

void DressLayer::setModel(eng::Armature* model) {
    // The layer holds its own reference to the model, which the destructor releases.
    eng::assignRetained(_model, model);
}

}  // namespace studio
