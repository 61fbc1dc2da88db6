#pragma once

#include <functional>
#include <string>

#include "pop/PopLayer.h"

namespace eng::ui {
class Widget;
}

namespace studio {

// The yes/no dialog: one at a time, built from a dialog layout. It sits at the top depth of
// its parent and swallows every touch its buttons do not take.
class PopDialog final : public PopLayer {
public:
    static constexpr int kZOrder = 2147483647;
    static const char* const kConfirmButton;  // "popup_btn_ok"
    static const char* const kOtherButton;    // "popup_btn_no"

    // Shows the layout's picture named textKey and hides its siblings named "text..." or
    // "reward_text..."; the confirm button runs `confirm`, the other one `other` (when set), and
    // either closes the dialog first. Ignored while a dialog is open. `origin` is accepted for
    // callers that name where the dialog comes from; the dialog does not animate from it.
    static void showInNode(eng::Node* parent, const std::string& textKey, std::function<void()> confirm,
                           eng::Node* origin, std::function<void()> other, const std::string& layoutFile);
    // Closes the open dialog, if any. Safe from inside the dialog's own actions.
    static void clearDialog();
    static bool isShowing() { return s_current != nullptr; }
    static PopDialog* getCurrent() { return s_current; }

    PopDialog() = default;
    ~PopDialog() override;
    void onExit() override;

    eng::ui::Widget* getLayoutRoot() const { return _root; }

private:
    bool build(const std::string& textKey, const std::string& layoutFile);
    void wire(const char* buttonName, std::function<void()> action);
    void close();

    static PopDialog* s_current;

    eng::ui::Widget* _root = nullptr;  // a child
    bool _closed = false;
};

}  // namespace studio
