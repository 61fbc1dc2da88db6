#include "effect/MyEffect.h"

#include <string>

#include "action/ActionInterval.h"
#include "base/ResetRegistry.h"
#include "base/StringFormat.h"
#include "event/Touch.h"
#include "node/Sprite.h"
#include "tool/CreateDynamic.h"
#include "tool/Tool.h"
#include "tool/ToolManager.h"

using studio::CreateDynamic;
using studio::Tool;

// Tools tables name these; the order here is the order the names are registered in.
CreateDynamic* DefaultShadow_8::DefaultShadow_8gd =
    new CreateDynamic("DefaultShadow_8", &DefaultShadow_8::createRuntime);
// The string is the key that tools tables use, so renaming the class must leave it as it is.
CreateDynamic* DefaultShadow_8_action::DefaultShadow_8_actiongd =
    new CreateDynamic("DefaultShadow_8_action", &DefaultShadow_8_action::createRuntime);
CreateDynamic* DefaultEyeMask::DefaultEyeMaskgd =
    new CreateDynamic("DefaultEyeMask", &DefaultEyeMask::createRuntime);
CreateDynamic* UsingEyeMask::UsingEyeMaskgd = new CreateDynamic("UsingEyeMask", &UsingEyeMask::createRuntime);
CreateDynamic* AfterEyeMask::AfterEyeMaskgd = new CreateDynamic("AfterEyeMask", &AfterEyeMask::createRuntime);
CreateDynamic* ClickEyeMask::ClickEyeMaskgd = new CreateDynamic("ClickEyeMask", &ClickEyeMask::createRuntime);
CreateDynamic* DefaultNext_Scale::DefaultNext_Scalegd =
    new CreateDynamic("DefaultNext_Scale", &DefaultNext_Scale::createRuntime);
CreateDynamic* AfterShadow::AfterShadowgd = new CreateDynamic("AfterShadow", &AfterShadow::createRuntime);
CreateDynamic* UsingShadow::UsingShadowgd = new CreateDynamic("UsingShadow", &UsingShadow::createRuntime);
CreateDynamic* ClickShadow::ClickShadowgd = new CreateDynamic("ClickShadow", &ClickShadow::createRuntime);

namespace {

// The picture set of the next eye mask; kept across visits, so a second visit to the spa carries on.
int maskSetNumber = 1;
const bool kResets =
    eng::ResetRegistry::add(eng::ResetRegistry::Stage::Game, "eye masks", [] { maskSetNumber = 1; });
constexpr int kMaskSets = 4;
constexpr int kLeftHalf = 1;
constexpr int kRightHalf = 2;
constexpr int kHalfDepth = 10;

constexpr float kHopTime = 0.5f;
constexpr float kHopHeight = 30.0f;
constexpr int kHopJumps = 2;

// Gives null when no child carries the tag, so each caller checks the result.
eng::Node* half(Tool* tool, int tag) {
    return tool->getChildByTag(tag);
}

eng::Sprite* halfPicture(int set, int tag) {
    const std::string file = eng::format("spa/eye_mask%d_s%d.png", set, tag);
    // A missing picture still gives a half, so the tags the spa looks up are always there.
    eng::Sprite* s = eng::Sprite::create(file);
    return s ? s : eng::Sprite::create();
}

void showHeldLook(Tool* tool) {
    tool->getSelectSprite()->setVisible(true);
    tool->getUseSprite()->setVisible(true);
    tool->getNormalSprite()->setVisible(false);
}

void layShadow(Tool* tool) {
    eng::Sprite* use = tool->getUseSprite();
    eng::Sprite* select = tool->getSelectSprite();
    tool->getNormalSprite()->setVisible(true);
    select->setVisible(true);
    use->setVisible(true);
    const eng::Size& size = tool->getContentSize();
    // A position says where the anchor point lands, so size times anchor lines the picture's box
    // up with the tool's when both have the same size. A 100 by 80 tool with an anchor of (0.5,
    // 0.25) gives (50, 20).
    use->setPosition(size.width * use->getAnchorPoint().x, size.height * use->getAnchorPoint().y);
    // The select picture needs the same anchor as well as the same position, otherwise it would
    // lie beside the use picture.
    select->setAnchorPoint(use->getAnchorPoint());
    select->setPosition(use->getPosition());
    // Saved last, so that the origins are the positions just laid out and not the earlier ones.
    tool->saveOriginPos();
}

// Both pictures hop on the spot; the origins are read when the hop starts.
void hop(eng::Sprite* use) {
    auto* tool = dynamic_cast<Tool*>(use->getParent());
    if (!tool) return;
    // The jump ends on the saved origin and not on the current position, so repeated hops cannot
    // drift.
    use->runAction(eng::JumpTo::create(kHopTime, tool->getOriginUse(), kHopHeight, kHopJumps));
    // The negative height mirrors the movement: the select picture dips by 30 while the use
    // picture rises by 30.
    tool->getSelectSprite()->runAction(
        eng::JumpTo::create(kHopTime, tool->getOriginSelect(), -kHopHeight, kHopJumps));
}

}  // namespace

DefaultShadow_8* DefaultShadow_8::createRuntime() {
    return eng::createAutoreleased<DefaultShadow_8>();
}

void DefaultShadow_8::execute(Tool* tool, bool) {
    if (tool) layShadow(tool);
}

DefaultShadow_8_action* DefaultShadow_8_action::createRuntime() {
    return eng::createAutoreleased<DefaultShadow_8_action>();
}

void DefaultShadow_8_action::execute(Tool* tool, bool) {
    if (!tool) return;
    layShadow(tool);
    eng::Sprite* use = tool->getUseSprite();
    // The wait comes first, so the first hop starts after 7 s. CallFunc returns at once and the
    // half-second hop runs beside the loop, finishing well before the next one.
    use->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(7.0), eng::CallFunc::create([use] { hop(use); }))));
}

DefaultEyeMask* DefaultEyeMask::createRuntime() {
    return eng::createAutoreleased<DefaultEyeMask>();
}

void DefaultEyeMask::execute(Tool* tool, bool) {
    if (!tool) return;
    const eng::Size& size = tool->getContentSize();
    for (int tag : {kLeftHalf, kRightHalf}) {
        // A tool added again gets new halves, not a second pair under the same tags.
        if (eng::Node* old = half(tool, tag)) tool->removeChild(old, true);
        eng::Sprite* s = halfPicture(maskSetNumber, tag);
        s->setTag(tag);
        s->setLocalZOrder(kHalfDepth);
        // Both halves are centred on the tool, so their left and right offset has to come from the
        // pictures themselves.
        s->setPosition(size.width / 2, size.height / 2);
        tool->addSlefChild(s, false);
    }
    // The number moves on only after the loop, which keeps both halves in the same set. After set
    // 4 it becomes 5, fails the test and returns to 1.
    if (++maskSetNumber > kMaskSets) maskSetNumber = 1;
    tool->getNormalSprite()->setVisible(true);
    tool->getSelectSprite()->setVisible(true);
    tool->saveOriginPos();
}

UsingEyeMask* UsingEyeMask::createRuntime() {
    return eng::createAutoreleased<UsingEyeMask>();
}

void UsingEyeMask::execute(Tool* tool, bool) {
    if (!tool) return;
    tool->getNormalSprite()->setOpacity(255);
    eng::Touch* touch = tool->getCurrentTouch();
    if (!touch) return;
    const eng::Vec2 at = tool->convertToNodeSpace(touch->getLocation());
    eng::Sprite* use = tool->getUseSprite();
    // The move starts before any half is checked, so the use picture goes to the finger even when
    // the touch picks nothing up.
    use->runAction(eng::MoveTo::create(0.15, at));
    // Measured in the tool's own space, so the choice holds wherever the tool's parent sits and
    // however it is scaled; the exact centre belongs to the right half.
    eng::Node* touched = half(tool, at.x < tool->getContentSize().width / 2 ? kLeftHalf : kRightHalf);
    if (!touched || !touched->isVisible()) return;
    // A half is picked up through its opacity, not its visibility. AfterEyeMask can therefore put
    // both back to 255 without bringing out a half that was hidden by visibility, and ClickEyeMask
    // can skip one that is at 0.
    touched->setOpacity(0);
    tool->getNormalSprite()->setVisible(true);
    tool->getSelectSprite()->setVisible(true);
    use->setVisible(true);
    use->setOpacity(255);
}

AfterEyeMask* AfterEyeMask::createRuntime() {
    return eng::createAutoreleased<AfterEyeMask>();
}

void AfterEyeMask::execute(Tool* tool, bool) {
    if (!tool) return;
    // Actions are stopped before the position is set, since a move still under way would carry the
    // use picture off again.
    tool->stopToolAction();
    tool->getNormalSprite()->setOpacity(255);
    eng::Sprite* use = tool->getUseSprite();
    use->setPosition(tool->getOriginUse());
    use->setVisible(false);
    for (int tag : {kLeftHalf, kRightHalf})
        if (eng::Node* h = half(tool, tag)) h->setOpacity(255);
}

ClickEyeMask* ClickEyeMask::createRuntime() {
    return eng::createAutoreleased<ClickEyeMask>();
}

void ClickEyeMask::execute(Tool* tool, bool) {
    if (!tool) return;
    // The lock is taken before any hop starts and is given back by the callback at a hop's end.
    // When both halves hop, they take the same 0.5 s and both callbacks unlock, which does no more
    // than one would.
    tool->setActionLock(true);
    tool->stopToolAction();
    bool hopping = false;
    for (int tag : {kLeftHalf, kRightHalf}) {
        eng::Node* h = half(tool, tag);
        // A half fading back in (200 or below) stays put; a hidden but opaque one still hops.
        if (!h || h->getOpacity() <= 200) continue;
        hopping = true;
        h->runAction(
            eng::Sequence::create(eng::JumpTo::create(kHopTime, tool->getOriginUse(), kHopHeight, kHopJumps),
                                  eng::CallFunc::create([h] {
                                      if (auto* owner = dynamic_cast<Tool*>(h->getParent()))
                                          owner->setActionLock(false);
                                  })));
    }
    // With no hop there is no callback to come, so the lock has to be dropped here or the tool
    // would stay locked.
    if (!hopping) tool->setActionLock(false);
}

DefaultNext_Scale* DefaultNext_Scale::createRuntime() {
    return eng::createAutoreleased<DefaultNext_Scale>();
}

void DefaultNext_Scale::execute(Tool* tool, bool) {
    if (!tool) return;
    eng::Sprite* normal = tool->getNormalSprite();
    normal->setVisible(true);
    tool->getSelectSprite()->setVisible(false);
    // One pulse takes 3 s, half of it growing to full size and half shrinking to 0.85. The scales
    // are absolute, so a picture that starts at 1.0 stands still for the first 1.5 s.
    normal->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(1.5, 1.0f), eng::ScaleTo::create(1.5, 0.85f))));
    tool->saveOriginPos();
}

AfterShadow* AfterShadow::createRuntime() {
    return eng::createAutoreleased<AfterShadow>();
}

void AfterShadow::execute(Tool* tool, bool) {
    // The active test comes before any change, so a tool that UsingShadow has just made active
    // keeps its held look.
    if (!tool || studio::ToolManager::getInstance()->isActive(tool)) return;
    tool->stopToolAction();
    tool->getUseSprite()->setVisible(false);
    tool->getSelectSprite()->setVisible(false);
    tool->getNormalSprite()->setVisible(true);
}

UsingShadow* UsingShadow::createRuntime() {
    return eng::createAutoreleased<UsingShadow>();
}

void UsingShadow::execute(Tool* tool, bool flag) {
    if (!tool) return;
    auto* manager = studio::ToolManager::getInstance();
    // An inactive tool is entered whatever the flag says. On an active tool, flag false releases
    // it and flag true falls through both branches.
    if (!manager->isActive(tool)) {
        tool->stopToolAction();
        manager->enterActive(tool);
        showHeldLook(tool);
    } else if (!flag) {
        // exitActive is given no tool, so it relies on the test above having shown that the active
        // one is this tool.
        manager->exitActive();
    }
}

ClickShadow* ClickShadow::createRuntime() {
    return eng::createAutoreleased<ClickShadow>();
}

void ClickShadow::execute(Tool* tool, bool) {
    if (!tool) return;
    // Nothing here runs over time, so the lock covers just this call, whereas ClickEyeMask holds
    // it until the hop lands.
    tool->setActionLock(true);
    tool->stopToolAction();
    showHeldLook(tool);
    tool->setActionLock(false);
}
