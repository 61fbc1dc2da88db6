#include "effect/MyLogic.h"

#include "action/ActionInterval.h"
#include "armature/Armature.h"
#include "armature/Bone.h"
#include "base/Log.h"
#include "base/Random.h"
#include "node/Sprite.h"
#include "paint/ScribbleArmatureNode.h"
#include "particle/ParticleSystem.h"
#include "table/FrameWorkHelper.h"
#include "tool/CreateDynamic.h"

using studio::CreateDynamic;

namespace {

const char* const kLogicDone = "logic_done";
const char* const kCheckKey = "checkBubbles";
// Bubbles are drawn below the layer's children at depth 0, and bursts above them.
constexpr int kBubbleDepth = -1;
constexpr int kBurstDepth = 50;

// The bean's model for a pixel area, logged when the bean holds none.
eng::Armature* pixelAreaModel(const studio::ToolBean& bean) {
    auto* armature = dynamic_cast<eng::Armature*>(bean.getTarget());
    if (!armature) eng::log("传入数据与逻辑处理类所需数据不符...");
    return armature;
}

// A bubble grows from a tenth to one of ten sizes, 0.5 to 1.4, so a lather looks uneven.
eng::Sprite* makeBubble(const std::string& picture, eng::Node* layer, const eng::Vec2& worldPoint) {
    if (!layer) return nullptr;
    eng::Sprite* bubble = eng::Sprite::create(picture);
    if (!bubble) return nullptr;
    bubble->setPosition(layer->convertToNodeSpace(worldPoint));
    bubble->setScale(0.1f);
    // A draw of 37 leaves 7, which gives 0.7 + 0.5 = 1.2. The cast comes before the division
    // because whole-number division would give 0 each time and make all bubbles 0.5.
    const float size = static_cast<float>(eng::Random::next31() % 10) / 10.0f + 0.5f;
    bubble->runAction(eng::ScaleTo::create(0.1, size));
    layer->addChild(bubble, kBubbleDepth);
    return bubble;
}

// The bone shown under a named area, when it still has a display.
eng::Node* areaDisplay(eng::Armature* armature, const std::string& area) {
    // Each missing link gives null: no model, an empty area name for a touch that hit nothing, an
    // unknown bone, or a bone without a display. Callers then need to test just the display.
    if (!armature || area.empty()) return nullptr;
    eng::Bone* bone = armature->getBone(area);
    return bone ? bone->getDisplayRenderNode() : nullptr;
}

}  // namespace

// ---- MyLogic_1 ----

MyLogic_1* MyLogic_1::createRuntime() {
    return eng::createAutoreleased<MyLogic_1>();
}

void MyLogic_1::dataRefresh() {
    OperateLogic::dataRefresh();
    _bubblePath = _bean.getTargetPath();
    _armature = pixelAreaModel(_bean);
    eng::Bone* bone = _armature ? _armature->getBone(_bean.getBoneName()) : nullptr;
    // A bad name in a tools table is an authoring error: it asserts (which only logs) and leaves
    // the logic without an area.
    if (_armature) ENG_ASSERT(bone, "操作逻辑的中的骨骼名称有误");
    // The static bone data, not the animated pose: the area must not depend on the frame it was
    // taken in.
    const eng::BoneData* data = bone ? bone->getBoneData() : nullptr;
    // Without bone data the scale falls back to 1 by 1, and the call is made even when the bone is
    // null.
    buildPixelArea(bone, data ? eng::Vec2(data->scaleX, data->scaleY) : eng::Vec2(1, 1));
}

void MyLogic_1::touchMove(const eng::Vec2& previous, const eng::Vec2& current) {
    OperateLogic::touchMove(previous, current);
    // The hit test and the new bubble both use the previous point, so the lather trails the finger
    // by one move.
    if (isHitPixel(previous)) createBubbles(previous);
}

void MyLogic_1::createBubbles(const eng::Vec2& point) {
    // The limit counts the bubbles still in _results. Once MyLogic_2 has taken them over the list
    // is empty, and a full maker can lay bubbles again.
    if (!_created || _results.size() >= kMaxBubbles) return;
    if (eng::Sprite* bubble = makeBubble(_bubblePath, _contentLayer, point)) addResult(bubble);
}

// ---- MyLogic_5 ----

MyLogic_5* MyLogic_5::createRuntime() {
    return eng::createAutoreleased<MyLogic_5>();
}

void MyLogic_5::dataRefresh() {
    OperateLogic::dataRefresh();
    _bubblePath = _bean.getTargetPath();
    _armature = pixelAreaModel(_bean);
    eng::Bone* bone = _armature ? _armature->getBone(_bean.getBoneName()) : nullptr;
    if (_armature) ENG_ASSERT(bone, "操作逻辑的中的骨骼名称有误");
    // The area is taken at scale 1 by 1 whatever the bone data says, which is one difference from
    // MyLogic_1.
    buildPixelArea(bone, eng::Vec2(1, 1));
}

void MyLogic_5::touchMove(const eng::Vec2& previous, const eng::Vec2& current) {
    OperateLogic::touchMove(previous, current);
    if (isHitPixel(previous)) createBubbles(previous);
}

void MyLogic_5::createBubbles(const eng::Vec2& point) {
    // The other difference from MyLogic_1 is that there is no limit on the number of bubbles.
    if (!_created) return;
    if (eng::Sprite* bubble = makeBubble(_bubblePath, _contentLayer, point)) addResult(bubble);
}

// ---- MyLogic_2 ----

MyLogic_2* MyLogic_2::createRuntime() {
    return eng::createAutoreleased<MyLogic_2>();
}

bool MyLogic_2::init() {
    return Logic_2::init();
}

void MyLogic_2::dataRefresh() {
    Logic_2::dataRefresh();
}

void MyLogic_2::touchDown(const eng::Vec2& point) {
    Logic_2::touchDown(point);
    // Both ends of the stretch to check start at the finger, so the first tick does not sweep a
    // line from where the last touch ended.
    _current = _checkedTo = point;
    schedule([this](float dt) { checkBubbles(dt); }, kCheckInterval, kCheckKey);
}

void MyLogic_2::touchMove(const eng::Vec2& previous, const eng::Vec2& current) {
    Logic_2::touchMove(previous, current);
    _current = current;
}

void MyLogic_2::touchEnd(const eng::Vec2& point) {
    Logic_2::touchEnd(point);
    unschedule(kCheckKey);
}

bool MyLogic_2::isCrossRect(const eng::Node* node, const eng::Vec2& point) const {
    // The test covers the straight stretch from _checkedTo to the point, not the point alone, so a
    // fast finger does not jump over bubbles between two ticks.
    return studio::Logic_4::isCrossRect(node, _checkedTo, point);
}

void MyLogic_2::checkBubbles(float) {
    int removed = 0;
    const std::vector<eng::Node*> results = _results;
    for (eng::Node* n : results) {
        if (removed >= kMaxRemovals) break;
        if (!isCrossRect(n, _current)) continue;
        ++removed;
        shrinkOutResult(n, 0.2);
    }
    // A full tick leaves the same stretch of path to the next one, so nothing it crossed stays.
    if (removed < kMaxRemovals) _checkedTo = _current;
}

void MyLogic_2::clearResults() {
    fadeOutResults(0.1);
}

void MyLogic_2::addNode(std::vector<eng::Node*>& list) {
    for (eng::Node* n : list) addResult(n);
    // The list is cleared without releasing anything: addResult takes its own hold on each node,
    // and the caller stays responsible for the one it had.
    list.clear();
}

void MyLogic_2::addNode(studio::OperateLogic* maker) {
    // Taking over from itself is refused, since the clearing below would then empty the list that
    // had just been filled.
    if (!maker || maker == this) return;
    std::vector<eng::Node*> taken = maker->getLogicResults();
    // The new hold is taken before the maker drops its own, so no bubble is without an owner in
    // between.
    addNode(taken);
    // The plain release of the list: the maker's own clearing would fade the bubbles away.
    maker->OperateLogic::clearResults();
}

// ---- MyLogic_e4 ----

MyLogic_e4* MyLogic_e4::createRuntime() {
    return eng::createAutoreleased<MyLogic_e4>();
}

bool MyLogic_e4::init() {
    return Logic_4::init();
}

void MyLogic_e4::touchDown(const eng::Vec2& point) {
    OperateLogic::touchDown(point);
    // Checking is started here directly, after the plain OperateLogic step, so that it runs at
    // this class's own interval.
    startChecking(point, kCheckInterval);
}

// ---- MyLogic_3 ----

MyLogic_3* MyLogic_3::createRuntime() {
    return eng::createAutoreleased<MyLogic_3>();
}

bool MyLogic_3::init() {
    return OperateLogic_rect::init();
}

void MyLogic_3::dataRefresh() {
    // The bean is the whole truth: a refresh with another bean drops the areas of the last one.
    _areas.clear();
    _armature = dynamic_cast<eng::Armature*>(_bean.getTarget());
    if (!_armature) {
        eng::log("传入数据与逻辑处理类所需数据不符...");
        return;
    }
    std::vector<std::string> names;
    if (!studio::FrameWorkHelper::splitWithForm(_bean.getBoneName(), names)) {
        eng::log("MyLogic_3: bone list \"%s\" is not of the form {a,b}; no areas",
                 _bean.getBoneName().c_str());
        return;
    }
    for (const std::string& name : names) {
        eng::log("bone name = %s", name.c_str());
        addArea(name);
    }
}

void MyLogic_3::touchMove(const eng::Vec2& previous, const eng::Vec2&) {
    const std::string area = findArea(previous);
    // Nothing is remembered between moves, so a finger that stays within one area sends the event
    // again with each move.
    if (!area.empty()) sendLogicEvent(kLogicDone, _tool, area);
}

// ---- MyLogic_e6 ----

MyLogic_e6* MyLogic_e6::createRuntime() {
    return eng::createAutoreleased<MyLogic_e6>();
}

bool MyLogic_e6::init() {
    return Logic_6::init();
}

void MyLogic_e6::touchMove(const eng::Vec2& previous, const eng::Vec2& current) {
    Logic_6::touchMove(previous, current);
    const std::string area = findArea(previous);
    eng::Node* display = areaDisplay(_armature, area);
    if (!display) return;
    // The display is made transparent before the event goes out, so a listener already finds it
    // gone.
    display->setOpacity(0);
    sendLogicEvent(kLogicDone, _tool, area);
}

// ---- Logic_8_s ----

Logic_8_s* Logic_8_s::createRuntime() {
    return eng::createAutoreleased<Logic_8_s>();
}

bool Logic_8_s::init() {
    return OperateLogic_rect::init();
}

void Logic_8_s::touchMove(const eng::Vec2& previous, const eng::Vec2&) {
    const std::string area = findArea(previous);
    eng::Node* display = areaDisplay(_armature, area);
    if (!display) return;
    // Only moves over an area with a display are counted. If kMovesPerStep were 3, the counts 0
    // and 1 would return here and the third move would go on. The count belongs to the logic and
    // not to an area, so moves over different areas add up.
    if (_hitCount++ < kMovesPerStep - 1) return;
    _hitCount = 0;
    // At 50 or below the area is finished: no event, no burst and no further fading.
    if (display->getOpacity() <= 50) return;
    sendLogicEvent(kLogicDone, _tool, area);
    const std::string& burst = _bean.getParticle();
    // An empty name and "none" both mean no burst. A burst that cannot be created is skipped too,
    // and the fading below still happens.
    if (_contentLayer && !burst.empty() && burst != "none") {
        if (eng::ParticleSystem* p = eng::ParticleSystem::create(burst)) {
            p->setAutoRemoveOnFinish(true);
            p->setPosition(_contentLayer->convertToNodeSpace(previous));
            _contentLayer->addChild(p, kBurstDepth);
        }
    }
    // The lowest opacity that gets this far is 51, so kOpacityStep must not exceed 51, or the cast
    // to a byte would wrap round to a high value.
    display->setOpacity(static_cast<uint8_t>(display->getOpacity() - kOpacityStep));
}

// ---- Painting ----

namespace {

// The over and alpha paints set the whole brush at every down: the canvas may be shared with a
// logic that left another brush picture on it.
void overlayTouchDown(studio::ScribbleArmatureNode* canvas, const eng::Armature* model,
                      const std::string& target, const std::string& brush, int type) {
    // The model's place is read afresh at each down, so the canvas follows a model that has moved
    // since the last stroke.
    if (model) canvas->setArmatureTransform(model->getNodeToWorldTransform());
    canvas->useTarget(target);
    canvas->useBrush(brush, type, 1.0f);
    canvas->getScribble()->setTargetSolid(true, 0.05f);
}

}  // namespace

MyLogic_4* MyLogic_4::createRuntime() {
    return eng::createAutoreleased<MyLogic_4>();
}

bool MyLogic_4::init() {
    return Logic_10::init();
}

void MyLogic_4::updateIndex(int index) {
    Logic_10::updateIndex(static_cast<long>(index));
    // The target is set after the base call, so that the canvas gets _target as the index change
    // left it.
    if (_scribble) _scribble->useTarget(_target);
}

MyLogic_4_s* MyLogic_4_s::createRuntime() {
    return eng::createAutoreleased<MyLogic_4_s>();
}

bool MyLogic_4_s::init() {
    return Logic_10::init();
}

void MyLogic_4_s::touchDown(const eng::Vec2& point) {
    OperateLogic::touchDown(point);
    if (!_scribble) return;
    overlayTouchDown(_scribble, _armature, _target, _bean.getBrushPath(), studio::Scribble::kOver);
    // The canvas itself is the result here, where the bubble logics add separate sprites.
    addResult(_scribble);
}

void MyLogic_4_s::updateIndex(int index) {
    Logic_10::updateIndex(static_cast<long>(index));
    if (_scribble) _scribble->useTarget(_target);
}

MyLogic_4_s_alpha* MyLogic_4_s_alpha::createRuntime() {
    return eng::createAutoreleased<MyLogic_4_s_alpha>();
}

bool MyLogic_4_s_alpha::init() {
    return Logic_10::init();
}

void MyLogic_4_s_alpha::touchDown(const eng::Vec2& point) {
    OperateLogic::touchDown(point);
    if (!_scribble) return;
    // The alpha brush type is what sets this apart from MyLogic_4_s.
    overlayTouchDown(_scribble, _armature, _target, _bean.getBrushPath(), studio::Scribble::kAlpha);
    addResult(_scribble);
}

void MyLogic_4_s_alpha::updateIndex(int index) {
    Logic_10::updateIndex(static_cast<long>(index));
    if (_scribble) _scribble->useTarget(_target);
}

MyLogic_e1* MyLogic_e1::createRuntime() {
    return eng::createAutoreleased<MyLogic_e1>();
}

bool MyLogic_e1::init() {
    return Logic_1::init();
}

void MyLogic_e1::touchEnd(const eng::Vec2& point) {
    OperateLogic::touchEnd(point);
    // This paint lasts only as long as the touch, since lifting the finger clears it.
    clearResults();
}

void MyLogic_e1::clearResults() {
    OperateLogic::clearResults();
    // The fade goes through _scribble and not through the result list, which the base call has
    // just cleared.
    if (_scribble) fadeCanvasOut(_scribble, kFadeSeconds);
}

MyLogic_11* MyLogic_11::createRuntime() {
    return eng::createAutoreleased<MyLogic_11>();
}

bool MyLogic_11::init() {
    return Logic_11::init();
}

void MyLogic_11::touchEnd(const eng::Vec2& point) {
    OperateLogic::touchEnd(point);
    // From the end of the touch the canvases carry the erasing brush.
    for (studio::ScribbleArmatureNode* n : _nodes)
        n->useBrush(_bean.getBrushPath(), studio::Scribble::kErase, 1.0f);
    // The event names the bean's bone and not an area that was hit. It goes out at each touch end,
    // even when _nodes is empty.
    sendLogicEvent(kLogicDone, _tool, _bean.getBoneName());
}

// ---- Registration, in the order the logics are listed for the tools tables ----

CreateDynamic* MyLogic_1::MyLogic_1gd = new CreateDynamic("MyLogic_1", &MyLogic_1::createRuntime);
CreateDynamic* MyLogic_5::MyLogic_5gd = new CreateDynamic("MyLogic_5", &MyLogic_5::createRuntime);
CreateDynamic* MyLogic_2::MyLogic_2gd = new CreateDynamic("MyLogic_2", &MyLogic_2::createRuntime);
CreateDynamic* MyLogic_3::MyLogic_3gd = new CreateDynamic("MyLogic_3", &MyLogic_3::createRuntime);
CreateDynamic* MyLogic_4::MyLogic_4gd = new CreateDynamic("MyLogic_4", &MyLogic_4::createRuntime);
CreateDynamic* MyLogic_4_s::MyLogic_4_sgd = new CreateDynamic("MyLogic_4_s", &MyLogic_4_s::createRuntime);
CreateDynamic* MyLogic_4_s_alpha::MyLogic_4_s_alphagd =
    new CreateDynamic("MyLogic_4_s_alpha", &MyLogic_4_s_alpha::createRuntime);
CreateDynamic* MyLogic_e1::MyLogic_e1gd = new CreateDynamic("MyLogic_e1", &MyLogic_e1::createRuntime);
CreateDynamic* MyLogic_e4::MyLogic_e4gd = new CreateDynamic("MyLogic_e4", &MyLogic_e4::createRuntime);
CreateDynamic* MyLogic_e6::MyLogic_e6gd = new CreateDynamic("MyLogic_e6", &MyLogic_e6::createRuntime);
CreateDynamic* MyLogic_11::MyLogic_11gd = new CreateDynamic("MyLogic_11", &MyLogic_11::createRuntime);
CreateDynamic* Logic_8_s::Logic_8_sgd = new CreateDynamic("Logic_8_s", &Logic_8_s::createRuntime);

std::vector<std::string> myLogicNames() {
    const CreateDynamic* all[] = {MyLogic_1::MyLogic_1gd, MyLogic_5::MyLogic_5gd,   MyLogic_2::MyLogic_2gd,
                                  MyLogic_3::MyLogic_3gd, MyLogic_e4::MyLogic_e4gd, MyLogic_e6::MyLogic_e6gd,
                                  Logic_8_s::Logic_8_sgd};
    std::vector<std::string> names;
    for (const CreateDynamic* c : all)
        if (c) names.push_back(c->getName());
    return names;
}

std::vector<std::string> myPaintLogicNames() {
    // These five and the seven in myLogicNames make up the twelve registered logics. A new logic
    // has to be registered above and also added by hand to one of the two lists.
    const CreateDynamic* all[] = {MyLogic_4::MyLogic_4gd, MyLogic_4_s::MyLogic_4_sgd,
                                  MyLogic_4_s_alpha::MyLogic_4_s_alphagd, MyLogic_e1::MyLogic_e1gd,
                                  MyLogic_11::MyLogic_11gd};
    std::vector<std::string> names;
    for (const CreateDynamic* c : all)
        if (c) names.push_back(c->getName());
    return names;
}
