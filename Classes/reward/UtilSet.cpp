#include "reward/UtilSet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

#include "armature/Armature.h"
#include "armature/Bone.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/ResetRegistry.h"
#include "base/StringFormat.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "event/Touch.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "render/RenderTexture.h"
#include "sched/Scheduler.h"
#include "ui/Button.h"
#include "ui/LegacyLayoutReader.h"
#include "ui/Lookup.h"

using namespace eng;

UtilSet* UtilSet::_instance = nullptr;

namespace {

// Process-wide, a long so the keys never wrap in a long session.
long g_delayCount = 0;
constexpr size_t kMaxDateText = 63;  // a longer date text is cut here
const bool kResets =
    eng::ResetRegistry::add(eng::ResetRegistry::Stage::Game, "delayed calls", [] { g_delayCount = 0; });

// Says that the minimum is greater than the maximum; shared by random and randomF.
const char* const kBadBounds = "最小值大于最大值错误";

// Each delayed call is its own scheduler target: a call created while the loop is paused
// stays paused on its own, without holding back the calls made after it.
class DelayedCallTarget final : public Ref {
public:
    DelayedCallTarget() = default;
};

// Whether a date format asks for at most six plain int conversions and nothing else.
bool isIntDateFormat(const std::string& format) {
    // convertToDateFormat hands snprintf exactly six ints. A seventh conversion, a %s or a length
    // modifier as in %ld would read a missing argument or one of the wrong type, and a * would use
    // up an extra int, so all of these are refused.
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        // A doubled percent sign prints one and takes no argument, so it does not count.
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::strchr("-+ #0", format[i])) ++i;
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
        }
        // In "%04d" the loops above skip the flag 0 and the width 4 and leave d here. A format
        // that ends inside a conversion fails too.
        if (i >= format.size() || !std::strchr("diouxXc", format[i])) return false;
        if (++conversions > 6) return false;
    }
    return true;
}

}  // namespace

UtilSet* UtilSet::getInstance() {
    if (!_instance) _instance = new UtilSet();
    return _instance;
}

// Returns null when the name is not found or belongs to a node that is no widget. An empty
// callback makes it a plain lookup.
ui::Widget* UtilSet::findViewByName(Node* root, const std::string& name,
                                    const WidgetEventCallback& callback) {
    auto* widget = ui::widgetCast<ui::Widget>(ui::seekByName(root, name));
    if (widget && callback) widget->addTouchEventListener(callback);
    return widget;
}

ui::Widget* UtilSet::loadWidgetFromJson(const std::string& path) {
    return ui::LegacyLayoutReader::read(path);
}

void UtilSet::setButtonsEvent(Node* root, const WidgetEventCallback& callback) {
    setEventsBelow(root, callback, true);
}

void UtilSet::setWidgetsEvent(Node* root, const WidgetEventCallback& callback) {
    setEventsBelow(root, callback, false);
}

// The root itself gets no listener. The walk stops at a match, so widgets nested inside a matched
// one are not wired; with buttonsOnly, a plain panel is no match and the buttons inside it are
// still reached.
void UtilSet::setEventsBelow(Node* root, const WidgetEventCallback& callback, bool buttonsOnly) {
    if (!root) return;
    for (Node* child : root->getChildren()) {
        ui::Widget* widget =
            buttonsOnly ? ui::widgetCast<ui::Button>(child) : ui::widgetCast<ui::Widget>(child);
        if (widget)
            widget->addTouchEventListener(callback);
        else
            setEventsBelow(child, callback, buttonsOnly);
    }
}

void UtilSet::addNodeEvent(Node* node, EventDispatcher* dispatcher, const NodeEventCallback& callback) {
    setNodeEvent(node, dispatcher, Vec2(0, 0), false, callback);
}

void UtilSet::addNodeMoveEvent(Node* node, EventDispatcher* dispatcher, const NodeEventCallback& callback) {
    setNodeEvent(node, dispatcher, Vec2(0, 0), true, callback);
}

// The began handler decides alone: once it returns true, the later handlers report the touch even
// when it has left the node's box.
void UtilSet::setNodeEvent(Node* node, EventDispatcher* dispatcher, const Vec2& /*position*/, bool drag,
                           const NodeEventCallback& callback) {
    if (!node || !dispatcher || !callback) return;
    auto* listener = EventListenerTouchOneByOne::create();
    // A touch that this node claims is kept from the listeners after it; one that began outside is
    // refused and travels on.
    listener->setSwallowTouches(true);
    // The listener dies with the node, so the raw pointer never outlives it.
    listener->onTouchBegan = [this, node, callback](Touch* touch, Event*) {
        // A node keeps its own visible flag when a parent is hidden, so the whole chain is
        // checked.
        if (!isAncestorsVisible(node)) return false;
        Node* parent = node->getParent();
        // The bounding box is in the parent's coordinates, so the touch has to be converted to
        // them. Without a parent the location is used as it is.
        Vec2 p = parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
        if (!node->getBoundingBox().containsPoint(p)) return false;
        callback(node, TouchType::BEGAN);
        return true;
    };
    listener->onTouchMoved = [node, drag, callback](Touch* touch, Event*) {
        // Moves the node first, so the callback sees the new position.
        if (drag) node->setPosition(node->getPosition() + touch->getDelta());
        callback(node, TouchType::MOVED);
    };
    listener->onTouchEnded = [node, callback](Touch*, Event*) { callback(node, TouchType::ENDED); };
    listener->onTouchCancelled = [node, callback](Touch*, Event*) { callback(node, TouchType::CANCELED); };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
}

// Wires the display that the bone shows at the time of the call; a display switched in later has
// no listener from here.
void UtilSet::addBoneEvent(Armature* armature, const std::string& boneName, EventDispatcher* dispatcher,
                           const NodeEventCallback& callback) {
    Bone* bone = armature ? armature->getBone(boneName) : nullptr;
    if (!bone) {
        assertFailed("The Bone is nullptr", __FILE__, __func__, __LINE__);
        return;
    }
    Node* display = bone->getDisplayRenderNode();
    if (!display) {
        log("UtilSet: bone \"%s\" shows no display to touch", boneName.c_str());
        return;
    }
    // Puts the display at the world position of its own origin, read before the size is changed.
    display->setPosition(display->convertToWorldSpace(Vec2(0, 0)));
    const Size& size = display->getContentSize();
    const BoneData* data = bone->getBoneData();
    // Narrows the touch box to 70 percent of the display at the bone's scale: a width of 200 with
    // scaleX 0.5 gives 70. A second call on the same display would shrink the already reduced size
    // again.
    display->setContentSize(Size(size.width * 0.7f * data->scaleX, size.height * 0.7f * data->scaleY));
    setNodeEvent(display, dispatcher, Vec2(0, 0), false, callback);
}

// Checks the node itself as well as its ancestors; null counts as visible.
bool UtilSet::isAncestorsVisible(Node* node) {
    for (Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Each call adds another layer under the same tag, so locks are not merged into one.
void UtilSet::lockScreen() {
    auto* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene) {
        log("UtilSet: no running scene to lock");
        return;
    }
    // Alpha 0 makes the layer invisible; the listener attached below is what blocks the input.
    auto* layer = LayerColor::create(Color4B(255, 0, 0, 0));
    if (!layer) return;
    layer->setContentSize(director->getVisibleSize());
    layer->setAnchorPoint(Vec2(0, 0));
    layer->setPosition(Vec2(0, 0));
    layer->setTag(kLockTag);
    scene->addChild(layer, kLockZOrder);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claims every touch that reaches it wherever it lands, with no test against the layer's
    // bounds.
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
}

void UtilSet::unlockScreen() {
    // Looks in the scene running now, so a lock put on an earlier scene is not found from here.
    if (Scene* scene = Director::getInstance()->getRunningScene()) scene->removeChildByTag(kLockTag, true);
}

void UtilSet::delayInvoked(float seconds, const std::function<void(float)>& callable) {
    const std::string key = format("di_key%ld", g_delayCount);
    ++g_delayCount;
    if (!callable) return;
    auto* director = Director::getInstance();
    // The schedule owns its target: the target goes when the entry is dropped, after its run
    // or when every schedule is cleared.
    std::shared_ptr<DelayedCallTarget> target(new DelayedCallTarget(),
                                              [](DelayedCallTarget* t) { t->release(); });
    Ref* raw = target.get();
    director->getScheduler()->schedule([target, callable](float dt) { callable(dt); }, raw, 0.0f, 0, seconds,
                                       director->isPaused(), key);
}

long UtilSet::delayInvokedCount() {
    return g_delayCount;
}

// p is a fraction, not a percentage. The draw runs from 1 to 100, so 0.25 succeeds on 1 to 25, 0
// never succeeds and 1 always does.
bool UtilSet::percentToDo(float p) {
    return Random::next31() % 100 + 1 <= p * 100;
}

int UtilSet::random(int min, int max) {
    if (max < min) {
        assertFailed(kBadBounds, __FILE__, __func__, __LINE__);
        return min;
    }
    // Both ends can be drawn: 3 to 7 gives a span of 5 and remainders 0 to 4. It is 64 bits wide
    // because the full int range holds more values than an int can count.
    long long span = static_cast<long long>(max) - min + 1;
    return static_cast<int>(min + Random::next31() % span);
}

float UtilSet::randomF(float min, float max, float digits) {
    if (min > max) {
        assertFailed(kBadBounds, __FILE__, __func__, __LINE__);
        return min;
    }
    // digits is the number of decimal places. For 0.5 to 1.5 with one digit, s is 10 and span is
    // 15 - 5 + 1 = 11; draws 0 to 10 plus 5, divided by 10, give 0.5 to 1.5 in steps of 0.1.
    float s = static_cast<float>(std::pow(10.0f, digits));
    float span = max * s - min * s + 1;
    // Beyond what an int holds (or not a number) there is no range to draw from.
    if (!(span >= 1.0f && span < 2147483648.0f)) {
        log("UtilSet: randomF(%g, %g, %g) has no range to draw from", min, max, digits);
        return min;
    }
    // Cutting the fraction keeps results from passing max: 0 to 0.25 with one digit has a span of
    // 3.5, cut to 3, and yields 0, 0.1 or 0.2.
    long m = static_cast<long>(static_cast<int>(span));
    return (static_cast<float>(Random::next31() % m) + min * s) / s;
}

long long UtilSet::currentTimeMillis() {
    int64_t seconds = 0, micros = 0;
    WallClock::now(&seconds, &micros);
    // Seconds are widened before the multiplication, and the part below a millisecond is dropped.
    return static_cast<long long>(seconds) * 1000 + micros / 1000;
}

std::string UtilSet::currentTimeMillisString() {
    return atos<long long>(currentTimeMillis());
}

UtilSet::kDate UtilSet::convertToDate(long long millis, int hours) {
    // Shifts the instant by the zone offset, so the fields can then be worked out as if for UTC.
    long long shifted = millis + static_cast<long long>(hours) * 3600000LL;
    // Rounds down rather than towards zero, as the next division does. With no offset, -1 ms
    // becomes second -1, day -1 and rest 86399, which is 23:59:59 on 1969-12-31 and not a time in
    // 1970.
    long long secs = shifted >= 0 ? shifted / 1000 : -((-shifted + 999) / 1000);
    long long days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    long long rest = secs - days * 86400;

    // Days since 1970-01-01 to a civil date, counted in 400-year eras from 0000-03-01.
    long long z = days + 719468;
    // An era of 400 years always has 146097 days. The subtraction for negative values makes this
    // round down too, so doe stays between 0 and 146096.
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    // Takes the leap days out of doe before dividing by 365, which gives a year of the era from 0
    // to 399.
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Years start in March here, so a leap day is the last day of its year and the month lengths
    // follow one formula, 153 days for five months. The epoch day has doy 306, so mp is 10, day is
    // 1 and month is 1.
    long long mp = (5 * doy + 2) / 153;
    long long day = doy - (153 * mp + 2) / 5 + 1;
    long long month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year and belong to the next civil one: 369 + 4 *
    // 400 + 1 = 1970.
    long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);

    kDate d;
    d.year = static_cast<int>(year);
    d.month = static_cast<int>(month);
    d.day = static_cast<int>(day);
    d.hour = static_cast<int>(rest / 3600);
    d.minute = static_cast<int>(rest % 3600 / 60);
    d.second = static_cast<int>(rest % 60);
    // Keeps the instant as passed in, without the offset that the other fields include.
    d.millis = millis;
    return d;
}

// The fields are always in UTC+8, whatever zone the device is set to.
UtilSet::kDate UtilSet::currentTimeDate() {
    return convertToDate(currentTimeMillis(), 8);
}

std::string UtilSet::convertToDateFormat(const kDate& date, const std::string& format) {
    if (!isIntDateFormat(format)) {
        log("UtilSet: date format \"%s\" takes something other than the six date numbers", format.c_str());
        return "";
    }
    std::string text =
        eng::format(format.c_str(), date.year, date.month, date.day, date.hour, date.minute, date.second);
    if (text.size() > kMaxDateText) text.resize(kMaxDateText);
    return text;
}

std::string UtilSet::getCurrentTimeFormat(const std::string& format) {
    return convertToDateFormat(currentTimeDate(), format);
}

// Counts days from 0001-01-01 as day 0 and ignores the time of day, so subtracting two results
// gives the days between two dates. 2000-02-29 gives 730178 and 2000-03-01 gives 730179. A month
// outside 1 to 12 is moved to the nearer end; the day is taken as given.
int UtilSet::absDay(const kDate& date) {
    static const int kBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    long long y = date.year - 1;
    long long days = y * 365 + y / 4 - y / 100 + y / 400;
    int month = date.month < 1 ? 1 : (date.month > 12 ? 12 : date.month);
    days += kBeforeMonth[month - 1];
    bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    // The table is for common years, so the leap day is added from March on.
    if (leap && month > 2) ++days;
    days += date.day - 1;
    return static_cast<int>(days);
}

std::vector<std::string> UtilSet::split(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    // An empty separator would be found at the same place again and again, and the loop below
    // would never end.
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    // The rest after the last separator is added even when empty, so there is always at least one
    // piece: "a,,b" gives "a", "" and "b", and "a," gives "a" and "".
    pieces.push_back(text.substr(start));
    return pieces;
}

// This blend mode expects colours already multiplied by their alpha; with other textures,
// half-transparent edges come out too bright.
void UtilSet::setBonesBlendFuncAlpha(Armature* armature) {
    if (!armature) return;
    for (const auto& [name, bone] : armature->getBoneDic())
        bone->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
}

RenderTexture* UtilSet::captureScreen(const std::vector<Node*>& nodes, const Size& size) {
    Size visible = Director::getInstance()->getVisibleSize();
    // Takes the larger ratio, so content as big as the screen covers the whole picture and the
    // excess is cropped. A 960 by 640 screen drawn into 480 by 480 gives 0.5 and 0.75, so 0.75 is
    // used.
    float scale = std::max(visible.width > 0 ? size.width / visible.width : 1.0f,
                           visible.height > 0 ? size.height / visible.height : 1.0f);

    struct Saved {
        float scaleX, scaleY;
        bool ignoreAnchor;
        Vec2 position, anchor;
    };
    // Has an entry for null nodes too, so its indexes match those of nodes. All are saved before
    // any is changed, so a node listed twice still gets its own state back.
    std::vector<Saved> saved;
    saved.reserve(nodes.size());
    for (Node* n : nodes)
        saved.push_back(n ? Saved{n->getScaleX(), n->getScaleY(), n->isIgnoreAnchorPointForPosition(),
                                  n->getPosition(), n->getAnchorPoint()}
                          : Saved{});
    for (Node* n : nodes) {
        if (!n) continue;
        // With the anchor ignored, the position would not refer to the centre and the node would
        // be drawn off the middle.
        n->setIgnoreAnchorPointForPosition(false);
        n->setScale(scale);
        n->setAnchorPoint(Vec2(0.5f, 0.5f));
        n->setPosition(Vec2(size.width / 2, size.height / 2));
    }

    RenderTexture* texture =
        RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (texture) {
        texture->begin();
        // Nodes are drawn in list order, later ones over earlier ones, starting from an identity
        // transform and full opacity.
        for (Node* n : nodes)
            if (n) n->visit(RenderTexture::getCurrentRenderer(), AffineTransform::IDENTITY, 255);
        // Drawing is synchronous: the picture is complete once end() returns.
        texture->end();
    }

    // Runs even when no texture could be made, so the nodes get their state back and the caller
    // gets null.
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node* n = nodes[i];
        if (!n) continue;
        n->setScale(saved[i].scaleX, saved[i].scaleY);
        n->setIgnoreAnchorPointForPosition(saved[i].ignoreAnchor);
        n->setPosition(saved[i].position);
        n->setAnchorPoint(saved[i].anchor);
    }
    return texture;
}
