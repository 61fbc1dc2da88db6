#include "tool/OperateLogic.h"

#include <algorithm>

#include "action/ActionInterval.h"
#include "director/Director.h"
#include "event/EventDispatcher.h"
#include "node/Sprite.h"
#include "paint/ScribbleNode.h"
#include "particle/ParticleSystem.h"
#include "render/RenderTexture.h"
#include "sched/Scheduler.h"
#include "sound/CMAudioUtil.h"
#include "tool/LogicData.h"
#include "tool/Tool.h"

namespace studio {

namespace {
const eng::Vec2 kParkedParticle(-100, -100);
constexpr int kParticleDepth = 50;
}  // namespace

OperateLogic::OperateLogic() = default;

OperateLogic::~OperateLogic() {
    // The timers are filed under this object's address, so they have to go before the object does.
    if (auto* s = eng::Director::getInstance()->getScheduler()) s->unscheduleAllForTarget(this);
    stopLoopSound();
    if (_particle) {
        _particle->removeFromParent();
        eng::safeRelease(_particle);
    }
    for (eng::Node* n : _results) n->release();
}

OperateLogic* OperateLogic::create() {
    return eng::createAutoreleased<OperateLogic>();
}

bool OperateLogic::init() {
    return true;
}

void OperateLogic::dataRefresh() {
    if (_particle) {
        // The content layer holds the particle as its child, so releasing our own reference alone
        // would leave it on screen.
        _particle->removeFromParent();
        eng::safeRelease(_particle);
    }
    const std::string& file = _bean.getParticle();
    if (file.empty() || file == "none" || !_contentLayer) return;
    eng::ParticleSystem* p = eng::ParticleSystem::create(file);
    if (!p) return;
    eng::assignRetained(_particle, p);
    _particle->setPosition(kParkedParticle);
    _particle->setVisible(false);
    // Kept from emitting until touchDown calls resetSystem.
    _particle->stopSystem();
    _contentLayer->addChild(_particle, kParticleDepth);
}

void OperateLogic::touchDown(const eng::Vec2& point) {
    // A touchDown with no touchEnd before it would otherwise overwrite the sound id, and the
    // earlier loop could no longer be stopped.
    stopLoopSound();
    const std::string& loop = _bean.getSoundLoop();
    if (!loop.empty() && loop != "none") _loopSoundId = CMAudioUtil::playEffect(loop, true);
    if (_particle) {
        eng::Node* parent = _particle->getParent();
        const eng::Vec2 at = actionPointOr(point);
        // The action point is in world coordinates, while a node's position is counted in its
        // parent's space.
        _particle->setPosition(parent ? parent->convertToNodeSpace(at) : at);
        _particle->setVisible(true);
        _particle->resetSystem();
    }
}

void OperateLogic::touchMove(const eng::Vec2&, const eng::Vec2& current) {
    if (!_particle) return;
    eng::Node* parent = _particle->getParent();
    const eng::Vec2 at = actionPointOr(current);
    _particle->setPosition(parent ? parent->convertToNodeSpace(at) : at);
}

void OperateLogic::touchEnd(const eng::Vec2&) {
    stopLoopSound();
    hideParticle();
}

void OperateLogic::touchClick(const eng::Vec2&) {
    const std::string& click = _bean.getSoundClick();
    if (!click.empty() && click != "none") CMAudioUtil::playEffect(click, false);
}

void OperateLogic::addResult(eng::Node* node) {
    if (!node || std::find(_results.begin(), _results.end(), node) != _results.end()) return;
    node->retain();
    _results.push_back(node);
}

void OperateLogic::clearResults() {
    std::vector<eng::Node*> old;
    // The list is emptied before the releases, so code that runs while a node is destroyed finds
    // no half-released entries in it.
    old.swap(_results);
    for (eng::Node* n : old) n->release();
}

void OperateLogic::fadeOutResults(double seconds) {
    std::vector<eng::Node*> old;
    old.swap(_results);
    for (eng::Node* n : old) {
        if (n->getParent())
            n->runAction(eng::Sequence::create(eng::FadeOut::create(seconds), eng::RemoveSelf::create()));
        n->release();
    }
}

void OperateLogic::shrinkOutResult(eng::Node* result, double seconds) {
    auto it = std::find(_results.begin(), _results.end(), result);
    if (it == _results.end()) return;
    _results.erase(it);
    if (result->getParent())
        result->runAction(
            eng::Sequence::create(eng::ScaleTo::create(seconds, 0.1f), eng::RemoveSelf::create()));
    result->release();
}

void OperateLogic::stop() {
    if (auto* s = eng::Director::getInstance()->getScheduler()) s->unscheduleAllForTarget(this);
    stopLoopSound();
    hideParticle();
}

void OperateLogic::stopLoopSound() {
    // An id of 0 means no loop is playing, which makes repeated calls harmless.
    if (_loopSoundId) CMAudioUtil::stopEffectBySoundId(_loopSoundId);
    _loopSoundId = 0;
}

void OperateLogic::hideParticle() {
    if (!_particle) return;
    _particle->stopSystem();
    _particle->setVisible(false);
}

eng::Vec2 OperateLogic::actionPointOr(const eng::Vec2& fallback) const {
    return _tool ? _tool->getActionWorldPoint() : fallback;
}

void OperateLogic::schedule(const std::function<void(float)>& callback, float interval,
                            const std::string& key) {
    auto* s = eng::Director::getInstance()->getScheduler();
    if (!s) return;
    markObserved();
    s->schedule(callback, this, interval, false, key);
}

void OperateLogic::unschedule(const std::string& key) {
    if (auto* s = eng::Director::getInstance()->getScheduler()) s->unschedule(key, this);
}

bool OperateLogic::isScheduled(const std::string& key) const {
    auto* s = eng::Director::getInstance()->getScheduler();
    return s && s->isScheduled(key, this);
}

void OperateLogic::sendLogicEvent(const std::string& event, Tool* tool, const std::string& name) {
    auto* d = eng::Director::getInstance()->getEventDispatcher();
    if (!d) return;
    // Holds the tool across the dispatch, because a listener may drop the last other reference to
    // it.
    eng::RefGuard keep(tool);
    LogicData data;
    data.tool = tool;
    data.name = name;
    d->dispatchCustomEvent(event, &data);
}

void OperateLogic::fadeCanvasOut(ScribbleNode* node, float seconds) {
    if (!node || !node->getCanvas()) return;
    // The canvas sprite is outside the tree: it runs actions only while entered itself, so it is
    // running exactly while a fade is. Its user data marks a node that a fade entered, so that a
    // fade replacing another still leaves the node as it found it.
    static char enteredByFade;
    eng::Sprite* sprite = node->getCanvas()->getSprite();
    // Suppose the node is not running: the first fade stores the mark and enters the node. A
    // second fade begun midway finds the sprite running and skips this line, so the mark survives
    // and the node is still left at the end. Testing the node again would find it running and lose
    // the mark.
    if (!sprite->isRunning()) sprite->setUserData(node->isRunning() ? nullptr : &enteredByFade);
    // This also drops the closing callback of a fade under way, so the clean-up below runs once,
    // at the end of the newest fade.
    sprite->stopAllActions();
    node->onEnter();
    sprite->onEnter();
    // The sprite belongs to the node's canvas, so its actions never outlive the node.
    sprite->runAction(eng::Sequence::create(
        eng::Spawn::create(eng::FadeOut::create(seconds), eng::TintTo::create(seconds, eng::Color3B::BLACK)),
        eng::CallFunc::create([node, sprite]() {
            // The canvas is cleared while the sprite is still transparent; made opaque first, it
            // would hold the old strokes at full strength again.
            node->resetCanvas();
            sprite->setOpacity(255);
            // Read before the user data is cleared on the next line, as the mark is the only
            // record that the fade entered the node.
            const bool leave = sprite->getUserData() == &enteredByFade;
            sprite->setUserData(nullptr);
            sprite->onExit();
            if (leave) node->onExit();
        })));
}

}  // namespace studio
