// assetgen: builds the placeholder asset folder from the text sources under assets/.
//   assetgen --src ASSETS_DIR --out OUT_DIR [--font FONT.ttf]
// Pictures and sounds come from the manifest (assets/manifest/**/*.json and any *.manifest.json
// elsewhere); every other file under the sources is copied as it is, at the same relative path.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "LabelRenderer.h"
#include "Manifest.h"
#include "OutputIndex.h"
#include "Painter.h"
#include "ToneWriter.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Bumped whenever the drawing changes, so old files are rewritten.
constexpr const char* kPainterVersion = "assetgen-4";

// The path opens the file, while the relative name gives the sort order and, for documents, the
// place in the output.
struct Sources {
    std::vector<std::pair<fs::path, std::string>> manifests;  // file, relative name
    std::vector<std::pair<fs::path, std::string>> documents;
};

bool endsWith(const std::string& s, const std::string& tail) {
    // The length check has to come first, since the unsigned subtraction would wrap for a tail
    // longer than s.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Sorts the source files into manifests and documents. Hidden files are skipped, and hidden
// folders are not entered at all.
Sources scan(const fs::path& src) {
    Sources found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(src, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string leaf = it->path().filename().string();
        if (!leaf.empty() && leaf[0] == '.') {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        const std::string rel = fs::relative(it->path(), src).generic_string();
        const bool inManifest = rel.rfind("manifest/", 0) == 0;
        // "manifest/ui/a.json" and "levels/x.manifest.json" are manifests, and "levels/x.json" is
        // a document. Something like "manifest/notes.txt" is neither: it is not loaded and not
        // copied.
        if ((inManifest && endsWith(rel, ".json")) || endsWith(leaf, ".manifest.json")) {
            found.manifests.emplace_back(it->path(), rel);
        } else if (!inManifest && rel != "FORMATS.md" && leaf != "CMakeLists.txt" && !endsWith(leaf, "~")) {
            found.documents.emplace_back(it->path(), rel);
        }
    }
    // Directory iteration has no fixed order, so sorting by name makes manifests load, and
    // messages appear, in the same order on each run.
    std::sort(found.manifests.begin(), found.manifests.end(),
              [](auto& a, auto& b) { return a.second < b.second; });
    std::sort(found.documents.begin(), found.documents.end(),
              [](auto& a, auto& b) { return a.second < b.second; });
    return found;
}

std::string readAll(const fs::path& p, bool& ok) {
    std::ifstream in(p, std::ios::binary);
    // Set from opening the file, so an empty file counts as read and gives an empty string.
    ok = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes through a temporary file and a rename, so a running game never reads half a file.
bool writeAtomically(const fs::path& target, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    const fs::path tmp = target.string() + ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before the rename. The temporary
        // file lies beside the target because a rename replaces a file in one step only within one
        // file system.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
    }
    fs::rename(tmp, target, ec);
    return !ec;
}

// Follows the same temporary-file scheme as writeAtomically, but SDL_image writes the file itself.
// The called function picks the format, so the ".tmp" ending does not matter. A folder that could
// not be created shows up as a failed save.
bool savePicture(SDL_Surface* surface, const PictureSpec& wanted, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    const std::string tmp = target.string() + ".tmp";
    const int rc = wanted.jpeg ? IMG_SaveJPG(surface, tmp.c_str(), 92) : IMG_SavePNG(surface, tmp.c_str());
    if (rc != 0) return false;
    fs::rename(tmp, target, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path src, out;
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--src")
            src = argv[i + 1];
        else if (flag == "--out")
            out = argv[i + 1];
        else if (flag == "--font")
            font = argv[i + 1];
        else {
            std::fprintf(stderr, "assetgen: unknown option %s\n", flag.c_str());
            return 2;
        }
    }
    std::error_code ec;
    // Exit code 2 stands for a bad command line, and 1 for a run that met errors.
    if (src.empty() || out.empty() || !fs::is_directory(src, ec)) {
        std::fprintf(stderr, "usage: assetgen --src ASSETS_DIR --out OUT_DIR [--font FONT.ttf]\n");
        return 2;
    }
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "assetgen: cannot create %s: %s\n", out.string().c_str(), ec.message().c_str());
        return 1;
    }

    const Sources sources = scan(src);
    Manifest manifest;
    for (const auto& [file, rel] : sources.manifests) manifest.loadFile(file, rel);
    // Manifest errors do not stop the run. They join the write errors collected below and are
    // printed together at the end.
    std::vector<std::string> errors = manifest.errors();

    LabelRenderer labels(font);
    if (!labels.available()) {
        std::fprintf(stderr, "assetgen: font %s cannot be opened; pictures are drawn without their names\n",
                     font.c_str());
    }
    // Being part of each key, this has pictures redrawn once a font becomes available or goes
    // missing. Sounds use the same prefix, so they are rewritten along with the pictures.
    const std::string version = std::string(kPainterVersion) + (labels.available() ? " text" : " notext");
    const Painter painter(labels);
    OutputIndex index(out);
    int written = 0;

    for (const auto& wanted : manifest.pictures()) {
        const std::string key = version + " " + wanted.key;
        if (index.upToDate(wanted.name, key)) {
            // An unchanged file must be recorded too, or finish would take it for a stray and
            // delete it.
            index.record(wanted.name, key);
            continue;
        }
        SDL_Surface* surface = painter.paint(wanted);
        // A null surface skips the save, and SDL_FreeSurface accepts null, so both outcomes share
        // the same cleanup.
        const bool ok = surface && savePicture(surface, wanted, out / wanted.name);
        SDL_FreeSurface(surface);
        if (!ok)
            errors.push_back(wanted.name + ": cannot be written (" + SDL_GetError() + ")");
        else
            ++written;
        index.record(wanted.name, key);
    }
    for (const auto& wanted : manifest.sounds()) {
        const std::string key = version + " " + wanted.key;
        if (index.upToDate(wanted.name, key)) {
            index.record(wanted.name, key);
            continue;
        }
        const auto bytes = ToneWriter::wav(wanted);
        if (!writeAtomically(out / wanted.name, std::string(bytes.begin(), bytes.end()))) {
            errors.push_back(wanted.name + ": cannot be written");
        } else {
            ++written;
        }
        index.record(wanted.name, key);
    }

    // Names taken by generated files. A document of the same name is reported and not copied, as
    // it would otherwise overwrite the picture or sound written above.
    std::set<std::string> declared;
    for (const auto& p : manifest.pictures()) declared.insert(p.name);
    for (const auto& s : manifest.sounds()) declared.insert(s.name);
    int copied = 0;
    for (const auto& [file, rel] : sources.documents) {
        bool ok = false;
        const std::string bytes = readAll(file, ok);
        if (!ok) {
            errors.push_back(rel + ": cannot be read");
            continue;
        }
        if (declared.count(rel)) {
            errors.push_back(
                rel +
                ": is both a document under the sources and a manifest entry; the generated file is kept");
            continue;
        }
        // Built from the content alone, so a document whose source merely has a new timestamp is
        // not copied again, and neither does a new painter version cause copying.
        const std::string key = "document " + OutputIndex::digest(bytes) + " " + std::to_string(bytes.size());
        if (!index.upToDate(rel, key)) {
            if (!writeAtomically(out / rel, bytes))
                errors.push_back(rel + ": cannot be copied");
            else
                ++copied;
        }
        index.record(rel, key);
    }
    // Has to follow all three loops, because whatever they did not record is deleted here.
    const int removed = index.finish();

    for (const auto& e : errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());
    std::printf(
        "assetgen: %zu pictures, %zu sounds, %zu documents (%d written, %d copied, %d removed) in %s\n",
        manifest.pictures().size(), manifest.sounds().size(), sources.documents.size(), written, copied,
        removed, out.string().c_str());
    // A single error makes the exit code 1, even though the other files have been written.
    return errors.empty() ? 0 : 1;
}
