#include "pop/PopDialog.h"

#include "base/Log.h"
#include "director/Director.h"
#include "ui/Button.h"
#include "ui/LayoutReader.h"
#include "ui/Timeline.h"
#include "ui/Widget.h"

using eng::Node;
using eng::ui::Widget;

namespace studio {

const char* const PopDialog::kConfirmButton = "popup_btn_ok";
const char* const PopDialog::kOtherButton = "popup_btn_no";

PopDialog* PopDialog::s_current = nullptr;

namespace {
// Dims what lies beneath while the dialog is up.
const eng::Color4B kBackdrop(0, 0, 0, 150);

bool startsWith(const std::string& s, const char* head) {
    return s.rfind(head, 0) == 0;
}
}  // namespace

void PopDialog::showInNode(Node* parent, const std::string& textKey, std::function<void()> confirm, Node*,
                           std::function<void()> other, const std::string& layoutFile) {
    if (s_current) return;
    if (!parent) {
        eng::log("PopDialog: no parent for \"%s\"; not shown", layoutFile.c_str());
        return;
    }
    auto* dialog = eng::createAutoreleasedWith<PopDialog>(
        [&](PopDialog* d) { return d->initWithColor(kBackdrop) && d->build(textKey, layoutFile); });
    if (!dialog) return;
    dialog->wire(kConfirmButton, std::move(confirm));
    dialog->wire(kOtherButton, std::move(other));
    // Added after a screen lock of the same depth, the dialog is drawn and touched before it.
    parent->addChild(dialog, kZOrder);
    s_current = dialog;
}

void PopDialog::clearDialog() {
    if (PopDialog* dialog = s_current) {
        // close() takes the dialog off its parent, which may drop the last reference while close()
        // is still running.
        eng::RefGuard keep(dialog);
        dialog->close();
    }
}

PopDialog::~PopDialog() {
    if (s_current == this) s_current = nullptr;
}

void PopDialog::onExit() {
    // A dialog whose scene has gone blocks no later one.
    if (s_current == this) s_current = nullptr;
    PopLayer::onExit();
}

bool PopDialog::build(const std::string& textKey, const std::string& layoutFile) {
    std::string text, folder;
    if (!eng::ui::LayoutReader::readDocument(layoutFile, text, folder)) return false;
    Widget* root = eng::ui::LayoutReader::loadNodeFromString(text, layoutFile, folder);
    eng::ui::Timeline* timeline =
        root ? eng::ui::LayoutReader::loadTimelineFromString(text, layoutFile) : nullptr;
    if (!root || !timeline) return false;
    _root = root;
    // Sized before doLayout(), so that the children are placed for the visible area.
    _root->setContentSize(eng::Director::getInstance()->getVisibleSize());
    _root->doLayout();
    addChild(_root);
    _root->runAction(timeline);
    if (timeline->hasAnimation("in")) timeline->play("in", false);

    Node* shown = _root->findDescendantByName(textKey);
    if (!shown) {
        eng::log("PopDialog: \"%s\" has no text \"%s\"", layoutFile.c_str(), textKey.c_str());
        // A missing text is not a failure: the dialog still appears, with its texts as the layout
        // left them.
        return true;
    }
    shown->setVisible(true);
    if (Node* holder = shown->getParent()) {
        for (Node* sibling : holder->getChildren()) {
            if (sibling == shown) continue;
            const std::string& name = sibling->getName();
            // Only siblings with these name prefixes are hidden; other nodes beside the text keep
            // their state.
            if (startsWith(name, "text") || startsWith(name, "reward_text")) sibling->setVisible(false);
        }
    }
    return true;
}

void PopDialog::wire(const char* buttonName, std::function<void()> action) {
    auto* button = dynamic_cast<eng::ui::Button*>(_root->findDescendantByName(buttonName));
    if (!button) {
        eng::log("PopDialog: the layout has no button \"%s\"", buttonName);
        return;
    }
    button->addTouchEventListener([this, action](eng::Ref*, Widget::TouchEventType type) {
        // _closed also stops a second touch, or the other button, from running an action after the
        // first.
        if (type != Widget::TouchEventType::ENDED || _closed) return;
        // Closed before the action runs: the action may route away, clear dialogs or open a
        // new one. The dialog lives until the action has returned.
        eng::RefGuard keep(this);
        close();
        if (action) action();
    });
}

void PopDialog::close() {
    if (_closed) return;
    _closed = true;
    // Cleared before the removal, which may destroy this object, and in time for the button's
    // action to open another dialog.
    if (s_current == this) s_current = nullptr;
    removeFromParent();
}

}  // namespace studio
