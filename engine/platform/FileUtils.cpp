#include "platform/FileUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/Log.h"
#include "base/ResetRegistry.h"

namespace fs = std::filesystem;

namespace eng {

namespace {

// An empty string stays empty: turning it into "/" would make a relative lookup start at the root
// of the file system.
std::string withTrailingSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Serves both std::string and std::vector<uint8_t>, since each has assign() from a pair of
// iterators. On false the container may hold a part of the file, which is why the callers clear
// it.
template <typename Container>
bool readWhole(const std::string& path, Container& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool makeFolder(const std::string& fullPath, std::string& why) {
    std::error_code ec;
    fs::create_directories(fullPath, ec);
    if (isDirectory(fullPath)) return true;
    why = "cannot create the folder \"" + fullPath + "\": " + (ec ? ec.message() : "a file is in the way");
    return false;
}

// write() may accept fewer bytes than asked, so the loop moves on by what was taken: with 10 bytes
// and a first result of 6, the next call offers the last 4. On false, errno still holds the reason
// for the caller to log.
bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal arrived before anything was written; the same bytes are offered again.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

// The first entry is the empty string and stands for the asset root. It must stay at index 0,
// because addSearchPath edits only from begin() + 1 onwards.
FileUtils::FileUtils() : _searchPaths{""} {}

void FileUtils::setAssetRoot(const std::string& dir) {
    _assetRoot = withTrailingSlash(normalizePath(dir));
}

// With the list "", "a/", "b/", adding "b" at the front first removes the old "b/" and then gives
// "", "b/", "a/".
void FileUtils::addSearchPath(const std::string& path, bool front) {
    // Both steps come before the comparison, so "hd", "hd/" and "hd//" count as one path.
    std::string p = withTrailingSlash(normalizePath(path));
    if (p.empty()) return;
    // Each path appears once; the latest call decides where. The asset root itself is always
    // tried first, even before a path added at the front.
    _searchPaths.erase(std::remove(_searchPaths.begin() + 1, _searchPaths.end(), p), _searchPaths.end());
    _searchPaths.insert(front ? _searchPaths.begin() + 1 : _searchPaths.end(), p);
}

// Puts back the asset root entry before adding, so the paths pass through the same folding and
// duplicate removal. When a path is repeated, its last position wins.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    _searchPaths.assign(1, "");
    for (const auto& p : paths) addSearchPath(p);
}

// The first regular file wins. With the asset root "res/" and the search path "hd/", the name
// "a.png" is tried as "res/a.png", then as "res/hd/a.png". A folder of that name does not match,
// and an absolute name skips the search.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    std::string n = normalizePath(name);
    if (isAbsolutePath(n)) return isRegularFile(n) ? n : "";
    for (const auto& sp : _searchPaths) {
        std::string candidate = (isAbsolutePath(sp) ? sp : _assetRoot + sp) + n;
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

// The folder counterpart of fullPathForFilename. An empty name is allowed here and means the asset
// root itself; a result that is not empty ends with '/'.
std::string FileUtils::resolveDir(const std::string& name) const {
    std::string n = withTrailingSlash(normalizePath(name));
    if (isAbsolutePath(n)) return isDirectory(n) ? n : "";
    for (const auto& sp : _searchPaths) {
        std::string candidate = (isAbsolutePath(sp) ? sp : _assetRoot + sp) + n;
        // With no asset root set and an empty name the candidate is empty, which means the current
        // folder. It is returned as "./" because "" tells the callers that nothing was found.
        if (isDirectory(candidate.empty() ? "." : candidate)) return candidate.empty() ? "./" : candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

bool FileUtils::isDirectoryExist(const std::string& name) const {
    return !resolveDir(name).empty();
}

// An existing but empty file also gives "", without a log line; isFileExist tells the two cases
// apart.
std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string full = fullPathForFilename(name);
    std::string out;
    if (full.empty()) {
        log("file: cannot find \"%s\"", name.c_str());
    } else if (!readWhole(full, out)) {
        log("file: cannot read \"%s\"", full.c_str());
        out.clear();
    }
    return out;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::string full = fullPathForFilename(name);
    std::vector<uint8_t> out;
    if (full.empty()) {
        log("file: cannot find \"%s\"", name.c_str());
    } else if (!readWhole(full, out)) {
        log("file: cannot read \"%s\"", full.c_str());
        out.clear();
    }
    return out;
}

void FileUtils::setWritablePath(const std::string& dir) {
    _writablePath = withTrailingSlash(normalizePath(dir));
}

// Without a folder set, this falls back to the current folder at the time of the call, so the
// answer can change with it.
std::string FileUtils::getWritablePath() const {
    if (!_writablePath.empty()) return _writablePath;
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? std::string("./") : withTrailingSlash(cwd.string());
}

bool FileUtils::writeFileAtomically(const std::string& fullPath, const std::string& data,
                                    std::string* why) const {
    auto failed = [&](const std::string& what) {
        if (why)
            *why = what;
        else
            log("file: %s", what.c_str());
        return false;
    };
    std::string target = normalizePath(fullPath);
    if (target.empty() || target.back() == '/')
        return failed("cannot write \"" + fullPath + "\": not a file name");
    fs::path parent = fs::path(target).parent_path();
    if (!parent.empty()) {
        std::string folderWhy;
        if (!makeFolder(parent.string(), folderWhy)) return failed(folderWhy);
    }

    std::string tmp = target + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed("cannot write \"" + tmp + "\": " + std::strerror(errno));
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return failed("cannot write \"" + tmp + "\": " + std::strerror(err));
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return failed("cannot replace \"" + target + "\": " + std::strerror(err));
    }
    // The rename itself must reach the disk too, or a crash could bring back the old name.
    int dirFd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool FileUtils::createDirectories(const std::string& fullPath) const {
    std::string why;
    if (makeFolder(fullPath, why)) return true;
    log("file: %s", why.c_str());
    return false;
}

// False without a log line means there was nothing to remove; only a real error is logged. An
// empty folder is removed as well.
bool FileUtils::removeFile(const std::string& fullPath) const {
    std::error_code ec;
    bool removed = fs::remove(fullPath, ec);
    if (ec) log("file: cannot remove \"%s\": %s", fullPath.c_str(), ec.message().c_str());
    return removed;
}

std::vector<std::string> FileUtils::listDirectory(const std::string& name) const {
    std::vector<std::string> names;
    std::string dir = resolveDir(name);
    if (dir.empty()) return names;
    std::error_code ec;
    // The error_code forms keep the loop from throwing. If reading stops halfway, the names
    // collected so far are still sorted and returned.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) log("file: cannot list \"%s\": %s", dir.c_str(), ec.message().c_str());
    std::sort(names.begin(), names.end());
    return names;
}

// Folds only runs of slashes: "a//b///c/" becomes "a/b/c/". A closing slash, "." and ".." stay as
// they are.
std::string FileUtils::normalizePath(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    return out;
}

namespace {
const bool kResets = ResetRegistry::add(ResetRegistry::Stage::Engine, "files", [] {
    FileUtils* files = FileUtils::getInstance();
    files->setAssetRoot("");
    files->setSearchPaths({});
    files->setWritablePath("");
});
}  // namespace

}  // namespace eng
