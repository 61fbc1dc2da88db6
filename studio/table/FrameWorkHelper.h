#pragma once

#include <string>
#include <vector>

namespace studio {

class FrameWorkHelper {
public:
    // "{a,b,c}" gives {"a","b","c"}; false (and an empty list) when the text is not such a list.
    static bool splitWithForm(const std::string& text, std::vector<std::string>& out);
};

}  // namespace studio
