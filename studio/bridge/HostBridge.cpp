#include "bridge/HostBridge.h"

#include <string>

#include "director/Director.h"
#include "platform/FileUtils.h"
#include "sched/Scheduler.h"

namespace studio {

namespace {
HostBridge g_default;
HostBridge* g_bridge = nullptr;

// The scheduler target of deferred host results.
struct LaterTarget : eng::Ref {};
LaterTarget* target() {
    static LaterTarget* t = new LaterTarget();
    return t;
}
long g_laterKey = 0;
}  // namespace

std::string HostBridge::storagePath() {
    // "/data/app//" becomes "/data/app", while a lone "/" is kept.
    std::string p = eng::FileUtils::getInstance()->getWritablePath();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

void HostBridge::install(HostBridge* bridge) {
    g_bridge = bridge;
}
HostBridge* HostBridge::get() {
    return g_bridge ? g_bridge : &g_default;
}

void HostBridge::later(const std::function<void()>& fn) {
    if (!fn) return;
    auto* sched = eng::Director::getInstance()->getScheduler();
    // The running number gives each call its own key under the one shared target, so results
    // waiting together stay separate entries.
    sched->schedule([fn](float) { fn(); }, target(), 0.0f, 0, 0.0f, false,
                    "host_result_" + std::to_string(++g_laterKey));
}

}  // namespace studio
