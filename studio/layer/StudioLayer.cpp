#include "layer/StudioLayer.h"

#include <functional>

#include "base/Log.h"
#include "director/Director.h"
#include "node/Sprite.h"
#include "screen/CMVisibleRect.h"
#include "sound/CMAudioUtil.h"
#include "ui/AudioComponent.h"
#include "ui/Button.h"
#include "ui/LayoutReader.h"
#include "ui/LegacyLayoutReader.h"
#include "ui/Timeline.h"

using eng::Node;
using eng::ui::Button;
using eng::ui::CheckBox;
using eng::ui::Widget;

namespace studio {

namespace {

// The size test comes first because the unsigned subtraction would wrap for a string shorter than
// the tail.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Visits node and its descendants, children in child order, over copies of the child lists
// so that a visit may change the tree.
void forEachInTree(Node* node, const std::function<void(Node*)>& visit) {
    if (!node) return;
    visit(node);
    std::vector<Node*> children = node->getChildren();
    for (Node* child : children) forEachInTree(child, visit);
}

}  // namespace

StudioLayer::StudioLayer() : _alive(std::make_shared<StudioLayer*>(this)) {}

// The token is emptied before the releases: it still exists while they run, so a listener fired by
// them could otherwise lock it and reach a half-destroyed layer.
StudioLayer::~StudioLayer() {
    *_alive = nullptr;
    eng::safeRelease(_timeline);
    eng::safeRelease(_root);
    eng::safeRelease(_background);
}

StudioLayer* StudioLayer::createWithCSBFile(const std::string& file) {
    return eng::createAutoreleasedWith<StudioLayer>(&StudioLayer::initWithCSBFile, file);
}

bool StudioLayer::initWithCSBFile(const std::string& file) {
    // Creates the interface layer that addToUILayer needs below.
    if (!CFLayer::init()) return false;
    Widget* root = nullptr;
    eng::ui::Timeline* timeline = nullptr;
    if (endsWith(file, ".json")) {
        root = eng::ui::LegacyLayoutReader::read(file);
        // An empty timeline, so getTimeline is not null for this format either.
        if (root) timeline = eng::ui::Timeline::create({});
    } else {
        std::string text, folder;
        if (eng::ui::LayoutReader::readDocument(file, text, folder)) {
            root = eng::ui::LayoutReader::loadNodeFromString(text, file, folder);
            if (root) timeline = eng::ui::LayoutReader::loadTimelineFromString(text, file);
        }
    }
    // The readers have said why already.
    if (!root || !timeline) return false;

    eng::assignRetained(_root, root);
    eng::assignRetained(_timeline, timeline);
    // The size must be set before doLayout, which arranges the tree within it.
    _root->setContentSize(eng::Director::getInstance()->getVisibleSize());
    _root->doLayout();
    addToUILayer(_root, kRootZOrder);
    _root->runAction(_timeline);
    setClickForBtns(_root);
    setClickForCheckBoxs(_root);
    return true;
}

void StudioLayer::onButtonClick(eng::Ref*, Widget::TouchEventType) {}
void StudioLayer::onCheckBoxClick(eng::Ref*, CheckBox::EventType) {}

void StudioLayer::removeRootNode() {
    if (_root) _root->removeFromParent();
    eng::safeRelease(_timeline);
    eng::safeRelease(_root);
}

void StudioLayer::playTimeline(const std::string& name, bool loop) {
    if (_timeline) _timeline->play(name, loop);
}

bool StudioLayer::isTimelinePlaying() const {
    return _timeline && _timeline->isPlaying();
}

Widget* StudioLayer::findViewByName(Node* root, const std::string& name, const ButtonCallback& callback) {
    if (!root) return nullptr;
    auto* widget = dynamic_cast<Widget*>(root->findDescendantByName(name));
    // This replaces the listener from setClickForBtns, and with it the automatic sound, which is
    // played from there.
    if (widget && callback) widget->addTouchEventListener(callback);
    return widget;
}

Widget* StudioLayer::findViewByName(const std::string& name, const ButtonCallback& callback) {
    return findViewByName(_root, name, callback);
}

void StudioLayer::playWidgetAudio(Node* widget) {
    if (!widget) return;
    auto* audio =
        dynamic_cast<eng::ui::AudioComponent*>(widget->findDescendantByName(widget->getName() + "_Audio"));
    // A missing sound node, an empty file name and switched-off sound all end quietly here.
    if (!audio || audio->getFile().empty() || !CMAudioUtil::getAudioState()) return;
    CMAudioUtil::playEffect(audio->getFile(), audio->isLoop());
}

void StudioLayer::setClickForBtns(Node* root, const ButtonCallback& callback) {
    std::weak_ptr<StudioLayer*> alive = _alive;
    forEachInTree(root, [&](Node* node) {
        auto* button = dynamic_cast<Button*>(node);
        if (!button) return;
        // Stored in the button and run later, so it copies the token and the callback and must not
        // capture this.
        button->addTouchEventListener([alive, callback](eng::Ref* sender, Widget::TouchEventType type) {
            auto layer = alive.lock();
            // Once the layer is gone nothing runs, not even a callback passed in explicitly.
            if (!layer || !*layer) return;
            // The handler may remove the layer from the scene; this keeps it alive until the call
            // returns.
            eng::RefGuard keep(*layer);
            // Played before the handler, which may take the button out of the tree. Other touch
            // phases reach the handler without sound.
            if (type == Widget::TouchEventType::ENDED) playWidgetAudio(dynamic_cast<Node*>(sender));
            if (callback)
                callback(sender, type);
            else
                (*layer)->onButtonClick(sender, type);
        });
    });
}

void StudioLayer::setClickForCheckBoxs(Node* root, const CheckBoxCallback& callback) {
    std::weak_ptr<StudioLayer*> alive = _alive;
    forEachInTree(root, [&](Node* node) {
        auto* box = dynamic_cast<CheckBox*>(node);
        if (!box) return;
        box->addEventListener([alive, callback](eng::Ref* sender, CheckBox::EventType type) {
            auto layer = alive.lock();
            if (!layer || !*layer) return;
            eng::RefGuard keep(*layer);
            // A check box plays on every change, selected or not, since these events have no touch
            // phases to filter.
            playWidgetAudio(dynamic_cast<Node*>(sender));
            if (callback)
                callback(sender, type);
            else
                (*layer)->onCheckBoxClick(sender, type);
        });
    });
}

eng::Sprite* StudioLayer::setBackground(const std::string& file) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (!sprite) sprite = eng::Sprite::create();  // the loader has logged the missing picture
    if (_background) _background->removeFromParent();
    // Held in addition to the parent's reference, so getBackground stays valid if the sprite is
    // taken out of the layer elsewhere.
    eng::assignRetained(_background, sprite);
    _background->setPosition(CMVisibleRect::getDesignCenter());
    addToBgLayer(_background, 0);
    return _background;
}

}  // namespace studio
