#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/Ref.h"
#include "ui/Widget.h"

namespace eng {
class Armature;
class EventDispatcher;
class Node;
class RenderTexture;
}  // namespace eng

// The game's shared toolbox: widget lookups, touch handlers for plain nodes, the pre-exit
// screen lock, deferred calls, chance, the wall clock and off-screen captures. Stateless apart
// from the process-wide delayed-call counter.
class UtilSet : public eng::Ref {
public:
    struct kDate {
        int year = 0;
        int month = 0;  // 1 to 12
        int day = 0;    // 1 to 31
        int hour = 0;
        int minute = 0;
        int second = 0;
        long long millis = 0;  // the instant the date was made from
    };

    using TouchType = eng::ui::Widget::TouchEventType;
    // Touch handler of a plain node made touchable here.
    using NodeEventCallback = std::function<void(eng::Node* node, TouchType type)>;
    // Touch handler of a widget; may be empty.
    using WidgetEventCallback = eng::ui::Widget::TouchEventCallback;

    // Tag and z-order of the lock layers.
    static constexpr int kLockTag = 34817;
    static constexpr int kLockZOrder = 2147483647;

    static UtilSet* getInstance();

    // The first widget of that name below root (depth first); the callback, when not empty,
    // becomes its touch handler. Null when absent or not a widget.
    eng::ui::Widget* findViewByName(eng::Node* root, const std::string& name,
                                    const WidgetEventCallback& callback = nullptr);
    // The same, as T (a widget kind or a node pointer); null when the widget is of another
    // kind, though the callback is attached all the same.
    template <class T>
    T findViewByName(eng::Node* root, const std::string& name,
                     const WidgetEventCallback& callback = nullptr) {
        return dynamic_cast<T>(findViewByName(root, name, callback));
    }

    // Builds the widget tree of an older flat layout document; null when it cannot be read.
    eng::ui::Widget* loadWidgetFromJson(const std::string& path);

    // Gives every button below root the callback; a button's own subtree is not searched.
    void setButtonsEvent(eng::Node* root, const WidgetEventCallback& callback);
    // The same for every widget of any kind.
    void setWidgetsEvent(eng::Node* root, const WidgetEventCallback& callback);

    // Plain nodes as touch targets, tested against their bounding box; they swallow the touch.
    void addNodeEvent(eng::Node* node, eng::EventDispatcher* dispatcher, const NodeEventCallback& callback);
    void addNodeMoveEvent(eng::Node* node, eng::EventDispatcher* dispatcher,
                          const NodeEventCallback& callback);
    // `position` is not used. Nothing is registered without a node, a dispatcher or a callback.
    void setNodeEvent(eng::Node* node, eng::EventDispatcher* dispatcher, const eng::Vec2& position, bool drag,
                      const NodeEventCallback& callback);
    // The bone's display node becomes the touch target, fitted to the bone's own scale.
    void addBoneEvent(eng::Armature* armature, const std::string& boneName, eng::EventDispatcher* dispatcher,
                      const NodeEventCallback& callback);

    // False when the node or one of its ancestors is hidden; true for null.
    bool isAncestorsVisible(eng::Node* node);

    // Adds one more transparent, touch-swallowing layer on top of the running scene; it goes
    // away with the scene.
    void lockScreen();
    // Removes one lock layer of the running scene.
    void unlockScreen();

    // Runs the callable once, `seconds` later, through the engine's scheduler under the key
    // "di_key<n>" (n counts the calls of the process, from 0).
    void delayInvoked(float seconds, const std::function<void(float)>& callable);
    // Calls made so far; the next key ends in this number.
    static long delayInvokedCount();

    // True with probability p (0 to 1), in steps of 1%.
    bool percentToDo(float p);
    // min to max, both included. Bad bounds give one log line and min.
    int random(int min, int max);
    // min to max, both included, in steps of 10^-digits. Bad bounds give one log line and min.
    float randomF(float min, float max, float digits);

    long long currentTimeMillis();
    std::string currentTimeMillisString();
    // The civil date and time of the instant shifted by `hours`.
    kDate convertToDate(long long millis, int hours);
    kDate currentTimeDate();
    // Applies the format to year, month, day, hour, minute and second, in that order (at most
    // 63 characters). A format that asks for anything but those six integers gives one log
    // line and an empty text.
    std::string convertToDateFormat(const kDate& date, const std::string& format);
    std::string getCurrentTimeFormat(const std::string& format);
    // Days from 1 January of year 1 (proleptic Gregorian) to the date: that day itself is 0.
    int absDay(const kDate& date);

    // The pieces between separators, empty ones and the last one included.
    std::vector<std::string> split(const std::string& text, const std::string& separator);

    // Decimal text of a value, and the value of a text (0 when it does not start with one).
    template <class T>
    static std::string atos(T value) {
        std::ostringstream out;
        out << value;
        std::istringstream back(out.str());
        std::string word;
        back >> word;
        return word;
    }
    template <class T>
    static T stoa(const std::string& text) {
        std::istringstream in(text);
        T value{};
        in >> value;
        return in.fail() ? T{} : value;
    }

    // Draws the nodes, centred and scaled to fit, into a new render texture of the size
    // (autoreleased); each node is left exactly as it was. Null when the size is not positive.
    eng::RenderTexture* captureScreen(const std::vector<eng::Node*>& nodes, const eng::Size& size);

    // Premultiplied-alpha blending on every bone of the armature.
    void setBonesBlendFuncAlpha(eng::Armature* armature);

    bool isAndroidSystem() const { return true; }
    bool isiPhoneSystem() const { return false; }

    static UtilSet* _instance;

private:
    UtilSet() = default;
    void setEventsBelow(eng::Node* root, const WidgetEventCallback& callback, bool buttonsOnly);
};
