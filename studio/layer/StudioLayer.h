#pragma once

#include <memory>
#include <string>

#include "layer/CFLayer.h"
#include "ui/CheckBox.h"
#include "ui/Widget.h"

namespace eng {
class Sprite;
}
namespace eng::ui {
class Timeline;
}

namespace studio {

// A CFLayer built around one editor layout: the layout's root fills the visible area in the
// interface layer (z 100) with its timeline running on it, and every button and check box of
// the tree reports to the virtual handlers below. A button or check box holding a sound node
// named "<its name>_Audio" plays it on an ended touch or a check-box change while sound is on.
class StudioLayer : public CFLayer {
public:
    using ButtonCallback = eng::ui::Widget::TouchEventCallback;
    using CheckBoxCallback = eng::ui::CheckBox::CheckBoxCallback;

    static constexpr int kRootZOrder = 100;

    StudioLayer();
    ~StudioLayer() override;
    static StudioLayer* createWithCSBFile(const std::string& file);

    // False when the layer cannot be made or the layout cannot be loaded. A name ending in
    // ".json" is read as an older flat layout (it has no animations).
    virtual bool initWithCSBFile(const std::string& file);

    virtual void onButtonClick(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    virtual void onCheckBoxClick(eng::Ref* sender, eng::ui::CheckBox::EventType type);

    eng::ui::Widget* getRootNode() const { return _root; }
    // Takes the root out of the layer and forgets it (and its timeline).
    void removeRootNode();
    // Never null once a layout was loaded.
    eng::ui::Timeline* getTimeline() const { return _timeline; }
    // An unknown name does nothing; a later play replaces the running one.
    void playTimeline(const std::string& name, bool loop);
    bool isTimelinePlaying() const;

    // The first widget of that name below root (root excluded), depth first, children in
    // child order; null when there is none or the node is not a widget. A non-empty callback
    // becomes the widget's touch listener, replacing any other.
    eng::ui::Widget* findViewByName(eng::Node* root, const std::string& name,
                                    const ButtonCallback& callback = nullptr);
    // The same below the layout root.
    eng::ui::Widget* findViewByName(const std::string& name, const ButtonCallback& callback = nullptr);
    template <class T>
    T* findViewByName(eng::Node* root, const std::string& name, const ButtonCallback& callback = nullptr) {
        return dynamic_cast<T*>(findViewByName(root, name, callback));
    }

    // Wire every button (check box) of the tree, root included, to onButtonClick
    // (onCheckBoxClick), or to the callback when one is given, with the "_Audio" rule. A
    // widget's own listener set later replaces this wiring.
    void setClickForBtns(eng::Node* root, const ButtonCallback& callback = nullptr);
    void setClickForCheckBoxs(eng::Node* root, const CheckBoxCallback& callback = nullptr);

    // A sprite of the picture at the design centre of the background layer, z 0, in place of
    // the previous one. A picture that cannot be loaded gives an empty sprite.
    eng::Sprite* setBackground(const std::string& file);
    eng::Sprite* getBackground() const { return _background; }

protected:
    // Plays the "<name>_Audio" sound of the widget, if it has one and sound is on.
    static void playWidgetAudio(eng::Node* widget);

    eng::ui::Widget* _root = nullptr;        // retained
    eng::ui::Timeline* _timeline = nullptr;  // retained
    eng::Sprite* _background = nullptr;      // retained; a child of the background layer

private:
    // Wiring holds this rather than the layer: a separately loaded tree may outlive it.
    std::shared_ptr<StudioLayer*> _alive;
};

}  // namespace studio
