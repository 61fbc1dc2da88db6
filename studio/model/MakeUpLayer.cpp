#include "model/MakeUpLayer.h"

#include "armature/Armature.h"
#include "armature/Bone.h"
#include "base/Log.h"
#include "grid/GridView.h"
#include "grid/IAPAdapter.h"
#include "model/ModelBones.h"
#include "node/Sprite.h"
#include "render/RenderTexture.h"
#include "render/Texture2D.h"
#include "tool/Tool.h"
#include "tool/ToolPageControl.h"

namespace studio {

namespace {

// A power of two has one bit set, so taking its lowest set bit away leaves 0: 512 & 511 is 0, but
// 500 & 499 is 496. Zero and negative sizes fail the first test.
bool isPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

constexpr uint32_t kLinearMipmapLinear = 0x2703;
constexpr uint32_t kLinear = 0x2601;
constexpr uint32_t kClampToEdge = 0x812F;

}  // namespace

MakeUpLayer::MakeUpLayer() = default;

MakeUpLayer::~MakeUpLayer() {
    eng::safeRelease(_model);
    for (auto& [key, sprite] : _makeUpSprites) sprite->release();
}

bool MakeUpLayer::initWithCSBFile(const std::string& file) {
    if (!StudioLayer::initWithCSBFile(file)) return false;
    initModel();
    replaceModel();
    initSaveBoneNames(_saveBoneNames);
    initGridAndAdapter();
    return true;
}

void MakeUpLayer::onEnter() {
    StudioLayer::onEnter();
    attachToolCallbacks(true);
}

void MakeUpLayer::onExit() {
    StudioLayer::onExit();
}

void MakeUpLayer::clickCallback(eng::Ref*, eng::ui::Widget::TouchEventType) {}
void MakeUpLayer::itemClick(GridView*, long) {}

// Forgetting the current tool matters as much as hiding the grid: otherwise the next click on that
// tool would count as the closing click and the grid would stay hidden.
void MakeUpLayer::pageChange(long) {
    _currentTool = nullptr;
    hideGrid();
}

void MakeUpLayer::pageChange(int page) {
    // The cast picks the long overload; without it this method would call itself without end.
    pageChange(static_cast<long>(page));
}

void MakeUpLayer::toolClick(Tool* tool) {
    if (!tool) return;
    const std::string category = tool->getToolBean().getTargetPath();
    if (category.empty()) {
        hideGrid();
    } else if (tool == _currentTool) {
        hideGrid();
        _currentTool = nullptr;
    } else {
        // The first click makes the tool current and fills the grid before showing it; a second
        // click finds the tool current and takes the branch above, which closes the grid.
        _currentTool = tool;
        changeGridData(category);
        showGrid();
    }
}

std::string MakeUpLayer::getIconPath(const std::string& category) {
    std::string root = getMakeUpRootPath();
    // Root "items" and category "lip" give "items/lip/icon". An empty root also drops the slash,
    // giving "lip/icon", so the path stays relative.
    return (root.empty() ? "" : root + "/") + category + "/icon";
}

std::string MakeUpLayer::getMakeUpRootPath() {
    if (_itemRoot.empty())
        eng::log("MakeUpLayer: no item root set; item folders are looked for at the asset root");
    return _itemRoot;
}

std::vector<eng::Node*> MakeUpLayer::getIconData(const std::string& category) {
    if (isIconLoaded(category)) return getIconDataInMap(category);
    std::vector<eng::Node*> cells = loadIconData(category);
    // An empty list is stored too, so a category that loaded no cells counts as loaded and is not
    // tried again.
    setIconDataInMap(category, cells);
    return cells;
}

std::vector<eng::Node*> MakeUpLayer::getIconDataInMap(const std::string& category) {
    return _iconCache.get(category);
}

bool MakeUpLayer::isIconLoaded(const std::string& category) {
    return _iconCache.isLoaded(category);
}

std::vector<eng::Node*> MakeUpLayer::loadIconData(const std::string&) {
    return {};
}

void MakeUpLayer::setIconDataInMap(const std::string& category, const std::vector<eng::Node*>& cells) {
    _iconCache.put(category, cells);
}

void MakeUpLayer::changeGridData(const std::string& category) {
    const std::vector<eng::Node*> cells = getIconData(category);
    if (!_adapter) {
        ENG_ASSERT(false, "数据适配器Apdapter未初始化");
        return;
    }
    _adapter->setData(cells, category);
    _adapter->defaultChoose();
}

void MakeUpLayer::setMakeUpSizeAndScale(const eng::Size& size, float scale) {
    _makeUpSize = size;
    // The scale is only kept for getMakeUpScale; the render-out below uses the size alone.
    _makeUpScale = scale;
}

eng::Sprite* MakeUpLayer::saveMakeUpSprite(float x, float y) {
    const int w = static_cast<int>(_makeUpSize.width);
    const int h = static_cast<int>(_makeUpSize.height);
    // Another size is only logged, and the save still goes on with mipmaps.
    if (!isPowerOfTwo(w) || !isPowerOfTwo(h)) eng::log("Mipmap texture only works in POT textures");
    return saveBonesSprite(_saveBoneNames, x, y, true);
}

eng::Sprite* MakeUpLayer::saveBonesSprite(const std::vector<std::string>& boneNames, float x, float y,
                                          bool mipmaps) {
    const int w = static_cast<int>(_makeUpSize.width);
    const int h = static_cast<int>(_makeUpSize.height);
    eng::RenderTexture* canvas = eng::RenderTexture::create(w, h);
    if (!canvas) return nullptr;
    canvas->beginWithClear(0, 0, 0, 0);
    eng::Renderer* renderer = eng::RenderTexture::getCurrentRenderer();
    // With width 512 and x 0 the model's origin lands at 256, the middle of the picture's width; y
    // is used as given, with no half height added.
    const eng::AffineTransform shift = eng::AffineTransform::translation(static_cast<float>(w) / 2 + x, y);
    for (const std::string& name : boneNames) {
        // Names without a bone or a display are skipped. With no model that is every name, and the
        // result is a blank sprite, not null.
        eng::Bone* bone = _model ? _model->getBone(name) : nullptr;
        eng::Node* display = bone ? bone->getDisplayRenderNode() : nullptr;
        if (!display) continue;
        // The display alone, where the model's own space puts it, the model's origin at the shift.
        const eng::AffineTransform parent =
            shift * bone->getNodeToArmatureTransform() * bone->getDisplayHolder()->getNodeToParentTransform();
        // The factors of parent apply from right to left: display holder to bone, bone to
        // armature, then the shift.
        display->visit(renderer, parent, 255);
    }
    canvas->end();
    eng::Texture2D* texture = canvas->getTexture();
    if (mipmaps) {
        // This must follow canvas->end(), because the smaller levels are computed from the
        // finished picture.
        texture->generateMipmap();
        eng::Texture2D::TexParams params;
        params.minFilter = kLinearMipmapLinear;
        // Magnification has no mipmap form, so it uses plain linear filtering.
        params.magFilter = kLinear;
        params.wrapS = kClampToEdge;
        params.wrapT = kClampToEdge;
        texture->setTexParameters(params);
    } else {
        texture->setAntiAliasTexParameters();
    }
    eng::Sprite* sprite = eng::Sprite::createWithTexture(texture);
    if (!sprite) return nullptr;
    // The rendered picture is stored upside down relative to a sprite's texture, so the sprite is
    // flipped to stand upright.
    sprite->setFlippedY(true);
    // Blending onto a transparent canvas leaves colours already multiplied by alpha; multiplying
    // again would darken soft edges.
    sprite->setBlendFunc(eng::BlendFunc::ALPHA_PREMULTIPLIED);
    return sprite;
}

// The map keeps its reference, so a caller that needs the sprite after the key is replaced must
// retain it.
eng::Sprite* MakeUpLayer::getMakeUpSprite(const std::string& key) {
    auto it = _makeUpSprites.find(key);
    return it == _makeUpSprites.end() ? nullptr : it->second;
}

void MakeUpLayer::saveMakeUpInMap(const std::string& key, eng::Sprite* sprite) {
    // A new key starts as a null slot. Passing a null sprite therefore removes the entry, and the
    // map never keeps a null.
    eng::Sprite*& slot = _makeUpSprites[key];
    eng::assignRetained(slot, sprite);
    if (!slot) _makeUpSprites.erase(key);
}

bool MakeUpLayer::changeClothes(const std::string& category, long item) {
    if (!_model) {
        eng::log("没有初始化MakeUp界面的模特...");
        return false;
    }
    // The flags mean that a missing picture empties part 1 but leaves later parts as they were,
    // and that a bone without a sprite at display 0 gets one.
    return ModelBones::putOnItem(_model, getMakeUpRootPath(), category, item, true, false, true);
}

ToolPageControl* MakeUpLayer::loadTools(const std::string& tableFile, float barHeight, float bottomMargin) {
    return loadToolPager(tableFile, barHeight, bottomMargin, _model);
}

void MakeUpLayer::changeBoneSkin(const std::string& boneName, const std::string& picture) {
    if (!_model) {
        eng::log("模特未初始化...");
        return;
    }
    if (eng::Bone* bone = _model->getBone(boneName)) ModelBones::changeSkin(bone, picture, true);
}

void MakeUpLayer::setModel(eng::Armature* model) {
    eng::assignRetained(_model, model);
}

}  // namespace studio
