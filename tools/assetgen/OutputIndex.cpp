#include "OutputIndex.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace assetgen {
namespace {

constexpr const char* kIndexName = ".assetgen-index";

}  // namespace

OutputIndex::OutputIndex(std::filesystem::path outDir) : _outDir(std::move(outDir)) {
    std::ifstream in(_outDir / kIndexName);
    std::string digestText, name;
    while (in >> digestText && std::getline(in >> std::ws, name)) _previous[name] = digestText;
}

std::string OutputIndex::digest(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

bool OutputIndex::upToDate(const std::string& name, const std::string& key) const {
    const auto it = _previous.find(name);
    std::error_code ec;
    return it != _previous.end() && it->second == digest(key) && std::filesystem::is_regular_file(_outDir / name, ec);
}

void OutputIndex::record(const std::string& name, const std::string& key) { _current[name] = digest(key); }

int OutputIndex::finish() {
    int removed = 0;
    for (const auto& [name, d] : _previous) {
        if (_current.count(name)) continue;
        std::error_code ec;
        std::filesystem::path p = _outDir / name;
        if (std::filesystem::remove(p, ec)) ++removed;
        // Drop folders the removal left empty, up to the asset folder itself.
        for (p = p.parent_path(); p != _outDir && p.string().size() > _outDir.string().size(); p = p.parent_path()) {
            if (!std::filesystem::is_empty(p, ec) || ec || !std::filesystem::remove(p, ec)) break;
        }
    }
    const auto tmp = _outDir / (std::string(kIndexName) + ".new");
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (const auto& [name, d] : _current) out << d << ' ' << name << '\n';
    }
    std::error_code ec;
    std::filesystem::rename(tmp, _outDir / kIndexName, ec);
    return removed;
}

}  // namespace assetgen
