/*
 * Shows a canvas texture and paints strokes into it from touches or from direct calls. Points go
 * through worldToCanvas(), which a subclass may override, and the stroke is painted into a CPU
 * copy of the canvas that is uploaded when a pixel changed. The texture's version number ties the
 * two together: when it differs from the one last recorded, the texture is copied back before
 * painting. The listener made by enable() holds a raw pointer to the node, so disable() also runs
 * on destruction.
 */
#include "paint/ScribbleNode.h"

#include <cmath>
#include <cstring>

#include "base/Log.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"
#include "node/Sprite.h"
#include "render/RenderTexture.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"

namespace studio {

namespace {

// Tests the visible flags of the node and its ancestors; position and opacity play no part.
bool shownOnScreen(const eng::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

}  // namespace

int ScribbleNode::pixels(float points) {
    // Sizes of 1e6 or more become 0 as well. At the low end 0.5 gives 1 and 0.49 gives 0.
    return std::isfinite(points) && points >= 0.5f && points < 1e6f ? static_cast<int>(std::lround(points))
                                                                    : 0;
}

ScribbleNode::ScribbleNode() {
    _anchorPoint = eng::Vec2::ANCHOR_MIDDLE;
}

ScribbleNode::~ScribbleNode() {
    disable();
    eng::safeRelease(_canvas);
}

ScribbleNode* ScribbleNode::create(const eng::Size& size) {
    return create(pixels(size.width), pixels(size.height));
}

ScribbleNode* ScribbleNode::create(int width, int height) {
    return createSized<ScribbleNode>(width, height);
}

bool ScribbleNode::initWithSize(int width, int height) {
    if (!Node::init()) return false;
    auto* canvas = eng::RenderTexture::create(width, height);
    if (!canvas) return false;
    eng::assignRetained(_canvas, canvas);
    _pixels.width = width;
    _pixels.height = height;
    _pixels.pixels.assign(static_cast<size_t>(width) * height * 4, 0);
    // The zeroed copy is taken to match the new canvas, so the first stroke does not read the
    // texture back.
    _uploadedVersion = _canvas->getTexture()->getVersion();
    setContentSize(eng::Size(static_cast<float>(width), static_cast<float>(height)));
    enable();
    return true;
}

void ScribbleNode::useTarget(const std::string& path) {
    if (path == _targetPath && !path.empty()) return;
    _targetPath = path;
    _scribble.setTarget(path.empty() ? nullptr : eng::TextureCache::getInstance()->addImage(path));
}

void ScribbleNode::useBrush(const std::string& path, int type, float scale) {
    eng::log("Warning: Dot use this function frequently");
    // When the last attempt left no mask, the picture is asked for again even under the same path
    // and scale.
    if (path != _brushPath || scale != _brushScale || !_scribble.hasBrush()) {
        _brushPath = path;
        _brushScale = scale;
        _scribble.setBrush(path.empty() ? nullptr : eng::TextureCache::getInstance()->addImage(path), scale);
    }
    _scribble.setBrushType(type);
}

void ScribbleNode::useBrush(int type) {
    _scribble.setBrushType(type);
}
void ScribbleNode::setBrushSolid(bool solid, float rate) {
    _scribble.setTargetSolid(solid, rate);
}
void ScribbleNode::setBrushAlphaTestValue(float v) {
    _scribble.setBrushAlphaTest(v);
}
void ScribbleNode::setTargetAlphaTestValue(float v) {
    _scribble.setTargetAlphaTest(v);
}
void ScribbleNode::setAntiAliasingBrush(bool on) {
    _scribble.setAntiAliasingBrush(on);
}

void ScribbleNode::antiAliasing() {
    if (_canvas) _canvas->getTexture()->setAntiAliasTexParameters();
}

eng::Vec2 ScribbleNode::worldToCanvas(const eng::Vec2& world) const {
    return convertToNodeSpace(world);
}

void ScribbleNode::syncFromCanvas() {
    const eng::Texture2D* tex = _canvas->getTexture();
    if (tex->getVersion() == _uploadedVersion) return;
    const auto& stored = tex->getPixels();
    // Pixels of another size would not fit the copy, so they are left out; the version is recorded
    // either way.
    if (tex->getPixelsWide() == _pixels.width && tex->getPixelsHigh() == _pixels.height &&
        stored.size() == _pixels.pixels.size())
        std::memcpy(_pixels.pixels.data(), stored.data(), stored.size());
    _uploadedVersion = tex->getVersion();
}

void ScribbleNode::upload() {
    eng::Texture2D* tex = _canvas->getTexture();
    tex->updatePixels(_pixels.pixels.data(), _pixels.width, _pixels.height);
    // Read after the update, so that the node's own upload is not taken later for drawing by
    // others.
    _uploadedVersion = tex->getVersion();
}

void ScribbleNode::paint(const eng::Vec2& fromWorld, const eng::Vec2& toWorld) {
    if (!_canvas) return;
    // Has to come before painting: upload() sends the whole copy and would wipe out whatever was
    // drawn into the texture in between.
    syncFromCanvas();
    if (_scribble.paint(_pixels, worldToCanvas(fromWorld), worldToCanvas(toWorld))) upload();
}

void ScribbleNode::resetCanvas() {
    if (!_canvas) return;
    eng::Sprite* sprite = _canvas->getSprite();
    sprite->setOpacity(255);
    sprite->setColor(eng::Color3B::WHITE);
    std::memset(_pixels.pixels.data(), 0, _pixels.pixels.size());
    // No sync is needed first, since every byte of the copy has just been overwritten.
    upload();
}

void ScribbleNode::enable() {
    _enabled = true;
    // A further call while a listener exists only sets the flag, so a touch is not handled twice.
    if (_listener) return;
    _listener = eng::EventListenerTouchOneByOne::create();
    _listener->retain();
    _listener->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return touchBegan(t->getLocation()); };
    _listener->onTouchMoved = [this](eng::Touch* t, eng::Event*) {
        // Joining the previous position to the current one leaves no gaps when the finger moves
        // fast.
        if (_enabled) paint(t->getPreviousLocation(), t->getLocation());
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener,
                                                                                               this);
}

void ScribbleNode::disable() {
    _enabled = false;
    if (!_listener) return;
    if (auto* d = eng::Director::getInstance()->getEventDispatcher()) d->removeEventListener(_listener);
    // The callbacks capture this; emptying them keeps a listener still held elsewhere from calling
    // into a node that is gone.
    _listener->onTouchBegan = nullptr;
    _listener->onTouchMoved = nullptr;
    eng::safeRelease(_listener);
}

bool ScribbleNode::touchBegan(const eng::Vec2& world) {
    if (!_enabled || !_canvas || !shownOnScreen(this)) return false;
    const eng::Vec2 p = worldToCanvas(world);
    if (p.x < 0 || p.y < 0 || p.x > _pixels.width || p.y > _pixels.height) return false;
    // Start and end coincide, so a tap leaves one stamp before any movement.
    paint(world);
    return true;
}

void ScribbleNode::draw(eng::Renderer* renderer, const eng::AffineTransform& transform, uint8_t opacity) {
    if (!_canvas) return;
    // The canvas sprite is faded and tinted on its own, outside the tree.
    eng::Sprite* sprite = _canvas->getSprite();
    // The product of the two opacities, rounded to nearest: 128 and 128 give 16511 / 255 = 64.
    const auto shown =
        static_cast<uint8_t>((static_cast<unsigned>(opacity) * sprite->getOpacity() + 127) / 255);
    sprite->draw(renderer, transform, shown);
}

}  // namespace studio
