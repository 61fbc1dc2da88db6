#include "logic/Logic_4.h"

#include <algorithm>

#include "action/ActionInterval.h"
#include "node/Node.h"
#include "tool/CreateDynamic.h"

namespace studio {

namespace {
const char* const kCheckKey = "checkBubbles";
}

CreateDynamic* Logic_4::Logic_4gd = new CreateDynamic("Logic_4", &Logic_4::createRuntime);

Logic_4* Logic_4::createRuntime() { return eng::createAutoreleased<Logic_4>(); }

void Logic_4::touchDown(const eng::Vec2& point) {
    OperateLogic::touchDown(point);
    startChecking(point, kCheckInterval);
}

void Logic_4::startChecking(const eng::Vec2& point, float interval) {
    _current = point;
    _path.assign(1, point);
    schedule([this](float dt) { checkBubbles(dt); }, interval, kCheckKey);
}

void Logic_4::touchMove(const eng::Vec2& previous, const eng::Vec2& current) {
    OperateLogic::touchMove(previous, current);
    if (_path.empty()) _path.push_back(previous);
    _path.push_back(current);
    _current = current;
}

void Logic_4::touchEnd(const eng::Vec2& point) {
    OperateLogic::touchEnd(point);
    unschedule(kCheckKey);
    _path.clear();
}

bool Logic_4::isCrossRect(const eng::Node* node, const eng::Vec2& from, const eng::Vec2& to, int samples) {
    if (!node) return false;
    const eng::Size& s = node->getContentSize();
    const eng::Rect box = node->getNodeToWorldTransform().apply(eng::Rect(0, 0, s.width, s.height));
    if (samples < 1) samples = 1;
    for (int k = 0; k <= samples; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(samples);
        if (box.containsPoint(from + (to - from) * t)) return true;
    }
    return false;
}

void Logic_4::checkBubbles(float) {
    std::vector<eng::Vec2> path;
    path.swap(_path);
    if (path.empty()) path.push_back(_current);
    _path.assign(1, _current);
    if (path.size() == 1) path.push_back(path.front());

    int removed = 0;
    std::vector<eng::Node*> results = _results;
    for (eng::Node* n : results) {
        if (removed >= kMaxRemovals) break;
        bool crossed = false;
        for (size_t i = 1; i < path.size() && !crossed; ++i) crossed = isCrossRect(n, path[i - 1], path[i], _samples);
        if (!crossed) continue;
        ++removed;
        if (n->getParent())
            n->runAction(eng::Sequence::create(eng::ScaleTo::create(_shrinkSeconds, 0.1f), eng::RemoveSelf::create()));
        _results.erase(std::find(_results.begin(), _results.end(), n));
        n->release();
    }
}

void Logic_4::clearResults() {
    std::vector<eng::Node*> old;
    old.swap(_results);
    for (eng::Node* n : old) {
        if (n->getParent()) n->runAction(eng::Sequence::create(eng::FadeOut::create(0.3), eng::RemoveSelf::create()));
        n->release();
    }
}

}  // namespace studio
