#pragma once

#include <string>

namespace studio {

// Events and screen names sent to the host; every call is traced.
class Analytics {
public:
    static void sendEvent(const std::string& event, const std::string& value);
    static void sendScreenEvent(const std::string& screen);
    static void endSession();
};

}  // namespace studio
