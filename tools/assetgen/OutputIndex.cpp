/*
 * Remembers a stamp for each output file, so that a rerun can tell which files still match their
 * description. The constructor loads the saved index into _previous, and upToDate compares those
 * stamps with fresh ones taken from disk. record fills _current, which finish uses both as the
 * list of files to keep and as the next index. A file that should survive therefore has to be
 * recorded before finish runs, even when it was not rewritten.
 */
#include "OutputIndex.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <vector>

namespace assetgen {
namespace {

constexpr const char* kIndexName = ".assetgen-index";

}  // namespace

OutputIndex::OutputIndex(std::filesystem::path outDir) : _outDir(std::move(outDir)) {
    std::ifstream in(_outDir / kIndexName);
    for (std::string line; std::getline(in, line);) {
        // Three words of stamp, then the name (which may hold spaces).
        size_t at = 0;
        // For "d 120 99 a b.png" the searches stop at 1, 5 and 8, giving the stamp "d 120 99" and
        // the name "a b.png". A line with fewer than three spaces is ignored.
        for (int words = 0; words < 3 && at != std::string::npos; ++words) at = line.find(' ', at + 1);
        if (at != std::string::npos) _previous[line.substr(at + 1)] = line.substr(0, at);
    }
}

std::string OutputIndex::digest(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// Empty when the size or time cannot be read. No loaded stamp is empty, so upToDate is then false.
std::string OutputIndex::stamp(const std::string& name, const std::string& key) const {
    std::error_code ec;
    const auto path = _outDir / name;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return "";
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return "";
    return digest(key) + " " + std::to_string(size) + " " + std::to_string(time.time_since_epoch().count());
}

bool OutputIndex::upToDate(const std::string& name, const std::string& key) const {
    const auto it = _previous.find(name);
    return it != _previous.end() && it->second == stamp(name, key);
}

void OutputIndex::record(const std::string& name, const std::string& key) {
    const std::string s = stamp(name, key);
    // The filler keeps the stamp at three words, which the constructor's parsing relies on.
    _current[name] = s.empty() ? digest(key) + " 0 0" : s;
}

int OutputIndex::finish() {
    // The folder holds exactly the pack: a stray file would throw off the game's file counts.
    std::vector<std::filesystem::path> stray;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(_outDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string rel = std::filesystem::relative(it->path(), _outDir).generic_string();
        if (rel != kIndexName && !_current.count(rel)) stray.push_back(it->path());
    }
    int removed = 0;
    // Deleting waits until the walk has ended, because changing a directory while iterating over
    // it has unspecified results.
    for (auto p : stray) {
        if (std::filesystem::remove(p, ec)) ++removed;
        // Drop folders the removal left empty, up to the asset folder itself.
        for (p = p.parent_path(); p != _outDir && p.string().size() > _outDir.string().size();
             p = p.parent_path()) {
            if (!std::filesystem::is_empty(p, ec) || ec || !std::filesystem::remove(p, ec)) break;
        }
    }
    const auto tmp = _outDir / (std::string(kIndexName) + ".new");
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (const auto& [name, s] : _current) out << s << ' ' << name << '\n';
    }
    std::filesystem::rename(tmp, _outDir / kIndexName, ec);
    return removed;
}

}  // namespace assetgen
