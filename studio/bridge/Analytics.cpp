#include "bridge/Analytics.h"

#include "base/Trace.h"
#include "bridge/HostBridge.h"

namespace studio {

namespace {
void send(const std::string& op, const std::string& name, const std::string& value) {
    eng::Trace::Fields f{{"op", op}};
    if (!name.empty()) f["name"] = name;
    if (!value.empty()) f["value"] = value;
    eng::Trace::write("analytics", f);
    HostBridge::get()->analytics(op, name, value);
}
}  // namespace

void Analytics::sendEvent(const std::string& event, const std::string& value) {
    send("event", event, value);
}
void Analytics::sendScreenEvent(const std::string& screen) {
    send("screen", screen, "");
}
void Analytics::endSession() {
    send("end", "", "");
}

}  // namespace studio
