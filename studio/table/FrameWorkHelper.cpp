#include "table/FrameWorkHelper.h"

namespace studio {

namespace {
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}
}  // namespace

bool FrameWorkHelper::splitWithForm(const std::string& text, std::vector<std::string>& out) {
    out.clear();
    std::string t = trim(text);
    if (t.size() < 2 || t.front() != '{' || t.back() != '}') return false;
    std::string body = t.substr(1, t.size() - 2);
    if (body.find_first_of("{}") != std::string::npos) return false;
    size_t start = 0;
    while (true) {
        size_t comma = body.find(',', start);
        std::string item =
            trim(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!item.empty()) out.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

}  // namespace studio
