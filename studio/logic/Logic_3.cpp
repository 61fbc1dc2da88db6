#include "logic/Logic_3.h"

#include "armature/Armature.h"
#include "armature/Bone.h"
#include "base/Log.h"
#include "node/Sprite.h"
#include "node/SpriteFrame.h"
#include "render/Image.h"
#include "render/RenderTexture.h"
#include "tool/CreateDynamic.h"

namespace studio {

CreateDynamic* Logic_3::Logic_3gd = new CreateDynamic("Logic_3", &Logic_3::createRuntime);

Logic_3* Logic_3::createRuntime() {
    return eng::createAutoreleased<Logic_3>();
}

Logic_3::~Logic_3() {
    eng::safeRelease(_snapshot);
}

bool Logic_3::init() {
    if (!OperateLogic::init()) return false;
    _created = true;
    return true;
}

void Logic_3::dataRefresh() {
    OperateLogic::dataRefresh();
    _bubblePath = _bean.getTargetPath();
    _armature = dynamic_cast<eng::Armature*>(_bean.getTarget());
    if (!_armature) return;
    eng::Bone* bone = _armature->getBone(_bean.getBoneName());
    if (!bone) return;
    const eng::BoneData* data = bone->getBoneData();
    buildPixelArea(bone, data ? eng::Vec2(data->scaleX, data->scaleY) : eng::Vec2(1, 1));
}

bool Logic_3::buildPixelArea(eng::Bone* bone, const eng::Vec2& scale) {
    eng::safeRelease(_snapshot);
    _area = eng::Rect::ZERO;
    _pixelWidth = _pixelHeight = 0;
    auto* display = bone ? dynamic_cast<eng::Sprite*>(bone->getDisplayRenderNode()) : nullptr;
    if (!display) return false;
    const eng::Size& size = display->getContentSize();
    _area = eng::Rect(display->convertToWorldSpace(eng::Vec2::ZERO),
                      eng::Size(size.width * scale.x, size.height * scale.y));
    // The casts cut fractions off: a 101 by 50 display at scale 0.5 has an area 50.5 wide but a
    // snapshot 50 pixels wide.
    _pixelWidth = static_cast<int>(size.width * scale.x);
    _pixelHeight = static_cast<int>(size.height * scale.y);
    // The result is true because the area is valid, but without a snapshot isHitPixel() is false
    // for every point.
    if (_pixelWidth <= 0 || _pixelHeight <= 0) return true;

    eng::RenderTexture* canvas = eng::RenderTexture::create(_pixelWidth, _pixelHeight);
    eng::SpriteFrame* frame = display->getSpriteFrame();
    eng::Sprite* copy = frame ? eng::Sprite::createWithSpriteFrame(frame) : nullptr;
    if (!canvas || !copy) return true;
    copy->setScale(scale.x, scale.y);
    // With the anchor and position at the origin, the scaled copy fills the canvas from its
    // lower-left corner, in line with _area.
    copy->setAnchorPoint(eng::Vec2::ZERO);
    copy->setPosition(eng::Vec2::ZERO);
    // The canvas starts fully transparent, so pixels the sprite does not cover keep alpha 0 and
    // count as misses.
    canvas->beginWithClear(0, 0, 0, 0);
    copy->visit();
    canvas->end();
    _snapshot = canvas->newImage();
    return true;
}

bool Logic_3::isHitPixel(const eng::Vec2& p) const {
    if (!_snapshot || !_area.containsPoint(p)) return false;
    const int column = static_cast<int>(p.x - _area.getMinX());
    // World y grows upwards and image rows grow downwards, so the row is flipped. With a height of
    // 25, a point 20 above the lower edge falls in row 5.
    const int row = static_cast<int>(static_cast<float>(_pixelHeight) - (p.y - _area.getMinY()));
    // The box includes its edges, but the image does not: a point exactly on the lower edge gives
    // row 25 of 25 and must be refused before getPixel().
    if (column < 0 || row < 0 || column >= _snapshot->getWidth() || row >= _snapshot->getHeight())
        return false;
    return (_snapshot->getPixel(column, row) & 0xff) != 0;
}

void Logic_3::touchEnd(const eng::Vec2& point) {
    OperateLogic::touchEnd(point);
    sendLogicEvent("logic_done", _tool, _bean.getBoneName());
}

void Logic_3::clearResults() {
    fadeOutResults(0.3);
}

}  // namespace studio
