#pragma once

#include <array>
#include <string>
#include <vector>

#include "node/Node.h"
#include "tool/ToolBean.h"

namespace eng {
class Sprite;
class Touch;
}  // namespace eng

namespace studio {

class OperateLogic;

// One tool of a tool page: three pictures (normal, select, use) centred on the tool, its five
// effect names, its bean and its own logic. The use picture is the part the finger drags: it is
// anchored at the drag point, and the logic's points are the world position of its response
// point. Children added with addSlefChild take no part in the hit test unless asked to.
class Tool final : public eng::Node {
public:
    enum State { kDefault = 0, kBefore = 1, kUsing = 2, kAfter = 3, kClick = 4, kStateCount = 5 };
    static constexpr int kNormalDepth = 10;
    static constexpr int kSelectDepth = 20;
    static constexpr int kUseDepth = 30;

    Tool();
    ~Tool() override;
    // A picture that cannot be loaded gives an empty sprite (and one log line), never null.
    static Tool* create(const std::string& normalImg, const std::string& selectImg, const std::string& useImg,
                        const eng::Vec2& dragPoint = eng::Vec2(0.5f, 0.5f));
    bool init(const std::string& normalImg, const std::string& selectImg, const std::string& useImg,
              const eng::Vec2& dragPoint);
    using Node::init;

    // Normal at depth 10, select at 20 (hidden), use at 30 (hidden).
    eng::Sprite* getNormalSprite() const { return _normal; }
    eng::Sprite* getSelectSprite() const { return _select; }
    eng::Sprite* getUseSprite() const { return _use; }

    // The positions of the three pictures, as effects put them back.
    void saveOriginPos();
    const eng::Vec2& getOriginDefault() const { return _originDefault; }
    const eng::Vec2& getOriginSelect() const { return _originSelect; }
    const eng::Vec2& getOriginUse() const { return _originUse; }

    // A locked tool is passed over by the hit test and by the tool manager's effects.
    void setActionLock(bool lock) { _actionLock = lock; }
    bool isActionLock() const { return _actionLock; }
    // Stops the actions of the tool and of its three pictures.
    void stopToolAction();

    // A child outside the picture set (eye-mask halves, lock marks), at its own local z, or at z.
    void addSlefChild(eng::Node* child, bool inHitTest);
    void addSlefChild(eng::Node* child, bool inHitTest, int localZOrder);

    // The logic is the tool's own: retained, told which tool it serves.
    void setLogic(OperateLogic* logic);
    OperateLogic* getLogic() const { return _logic; }
    const ToolBean& getToolBean() const { return _bean; }
    // The bean changes, and the logic refreshes from it.
    void setLogicData(const ToolBean& bean);

    // The index executeEffect takes for the click state.
    int getClickState() const { return kClick; }
    void setToolTag(const std::string& tag) { _toolTag = tag; }
    // The "tag" column of the tools table.
    const std::string& getToolTag() const { return _toolTag; }
    // "none" for a state without an effect.
    void setEffectName(int state, const std::string& name);
    const std::string& getEffectName(int state) const;

    // Fractions of the use picture.
    void setDragPoint(const eng::Vec2& p);
    const eng::Vec2& getDragPoint() const { return _dragPoint; }
    void setResponsePoint(const eng::Vec2& p) { _responsePoint = p; }
    const eng::Vec2& getResponsePoint() const { return _responsePoint; }
    void setActionPoint(const eng::Vec2& p) { _actionPoint = p; }
    const eng::Vec2& getActionPoint() const { return _actionPoint; }
    // World positions of those points of the use picture.
    eng::Vec2 getResponseWorldPoint() const;
    eng::Vec2 getActionWorldPoint() const;

    // The finger holding the tool, while one does (set by the tool manager); null otherwise.
    eng::Touch* getCurrentTouch() const { return _touch; }
    void setCurrentTouch(eng::Touch* touch);

    // The point (world) lies on a visible picture; the use picture counts only when asked.
    bool hitTest(const eng::Vec2& worldPoint, bool withUsePicture) const;
    // The tool and every ancestor are visible.
    bool isAncestorsVisible() const;

private:
    static eng::Sprite* picture(const std::string& file);
    static bool hits(const eng::Node* node, const eng::Vec2& worldPoint);

    eng::Sprite* _normal = nullptr;  // children
    eng::Sprite* _select = nullptr;
    eng::Sprite* _use = nullptr;
    eng::Vec2 _originDefault, _originSelect, _originUse;
    bool _actionLock = false;
    std::vector<eng::Node*> _hitChildren;  // retained; count in the hit test while children

    OperateLogic* _logic = nullptr;  // retained
    ToolBean _bean;
    std::string _toolTag;
    std::array<std::string, kStateCount> _effects;
    eng::Vec2 _dragPoint{0.5f, 0.5f};
    eng::Vec2 _responsePoint{0.5f, 0.5f};
    eng::Vec2 _actionPoint{0.5f, 0.5f};
    eng::Touch* _touch = nullptr;  // retained while held
};

}  // namespace studio
