// Its own header by its folder: the studio tests build this file into their binary too.
#include "DesktopBridge.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/Clock.h"
#include "base/Log.h"
#include "base/StringFormat.h"
#include "platform/FileUtils.h"
#include "render/Image.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrlf = "\r\n";
constexpr size_t kBase64Line = 76;
// Bytes of subject an encoded word carries: "Subject: =?UTF-8?B?…?=" stays within 78 characters.
constexpr size_t kSubjectChunk = 39;

std::string withoutTrailingSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// The first "<prefix>_NNNN<ext>" not yet in the folder.
std::string freshName(const std::string& dir, const std::string& prefix, const std::string& ext) {
    std::error_code ec;
    for (int n = 1; n < 1000000; ++n) {
        std::string name = prefix + eng::format("_%04d", n) + ext;
        if (!fs::exists(fs::path(dir) / name, ec)) return name;
    }
    return "";
}

std::string base64(const std::string& data) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        const uint32_t v = (uint8_t(data[i]) << 16) | (uint8_t(data[i + 1]) << 8) | uint8_t(data[i + 2]);
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += abc[(v >> 6) & 63];
        out += abc[v & 63];
    }
    if (i < data.size()) {
        uint32_t v = uint8_t(data[i]) << 16;
        if (i + 1 < data.size()) v |= uint8_t(data[i + 1]) << 8;
        out += abc[v >> 18];
        out += abc[(v >> 12) & 63];
        out += i + 1 < data.size() ? abc[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64Lines(const std::string& data) {
    const std::string flat = base64(data);
    std::string out;
    for (size_t i = 0; i < flat.size(); i += kBase64Line) out += flat.substr(i, kBase64Line) + kCrlf;
    return out;
}

// A header value never carries a line break or another control character of its own.
std::string oneLine(const std::string& s) {
    std::string out;
    for (unsigned char c : s) out += (c < 0x20 || c == 0x7f) ? ' ' : static_cast<char>(c);
    return out;
}

bool plainAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// Plain when it is short ASCII; else UTF-8 encoded words, one a line, folded,
// split only between characters.
std::string subjectHeader(const std::string& subject) {
    const std::string s = oneLine(subject);
    if (plainAscii(s) && s.size() <= 900) return "Subject: " + s + kCrlf;
    std::string out = "Subject:";
    size_t i = 0;
    while (i < s.size()) {
        size_t end = std::min(s.size(), i + kSubjectChunk);
        while (end < s.size() && end > i && (uint8_t(s[end]) & 0xC0) == 0x80) --end;
        if (end == i) end = std::min(s.size(), i + kSubjectChunk);
        out += " =?UTF-8?B?" + base64(s.substr(i, end - i)) + "?=";
        out += kCrlf;
        i = end;
    }
    return out;
}

std::string rfc5322Date(int64_t millis) {
    using namespace std::chrono;
    static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const sys_seconds t{seconds{millis / 1000}};
    const sys_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> hms{t - day};
    return eng::format("%s, %02u %s %04d %02ld:%02ld:%02ld +0000", kDays[weekday{day}.c_encoding()],
                       static_cast<unsigned>(ymd.day()), kMonths[static_cast<unsigned>(ymd.month()) - 1],
                       static_cast<int>(ymd.year()), static_cast<long>(hms.hours().count()),
                       static_cast<long>(hms.minutes().count()), static_cast<long>(hms.seconds().count()));
}

std::string attachmentType(const std::string& data) {
    if (data.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "image/png";
    if (data.compare(0, 3, "\xff\xd8\xff") == 0) return "image/jpeg";
    return "application/octet-stream";
}

bool readWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace

DesktopBridge::DesktopBridge(Options options) : _options(std::move(options)) {}

std::string DesktopBridge::sanitizeName(const std::string& name, const std::string& fallback) {
    std::string out;
    for (unsigned char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '-')
            out += static_cast<char>(c);
    if (out.size() > 64) out.resize(64);
    return out.empty() ? fallback : out;
}

void DesktopBridge::analytics(const std::string& op, const std::string& name, const std::string& value) {
    if (_options.analyticsFile.empty()) return;
    nlohmann::ordered_json line{{"time", eng::WallClock::nowMillis()}, {"op", op}};
    if (!name.empty()) line["name"] = name;
    if (!value.empty()) line["value"] = value;
    std::ofstream out(_options.analyticsFile, std::ios::app | std::ios::binary);
    if (out) out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (!out) eng::log("analytics: cannot append to \"%s\"", _options.analyticsFile.c_str());
}

void DesktopBridge::showAlert(const std::string& text) {
    eng::log("alert: %s", text.c_str());
    if (auto hook = _alertHook) hook(text);
}

bool DesktopBridge::saveToAlbum(const eng::Image& image, const std::string& album, std::string& file) {
    file.clear();
    if (_options.albumFail) {
        eng::log("album: saving fails in this run; nothing written");
        return false;
    }
    if (_options.albumDir.empty()) {
        eng::log("album: no album folder; nothing written");
        return false;
    }
    const std::string folder = sanitizeName(album, "Album");
    const std::string dir = withoutTrailingSlash(_options.albumDir) + "/" + folder;
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string name = freshName(dir, folder, ".png");
    if (ec || name.empty()) {
        eng::log("album: cannot make a picture in \"%s\"", dir.c_str());
        return false;
    }
    // Written aside and renamed, so the album never shows half a picture.
    const std::string partial = dir + "/." + name.substr(0, name.size() - 4) + ".partial.png";
    if (!image.saveToFile(partial, true)) return false;
    fs::rename(partial, dir + "/" + name, ec);
    if (ec) {
        eng::log("album: cannot name the picture \"%s\": %s", name.c_str(), ec.message().c_str());
        fs::remove(partial, ec);
        return false;
    }
    file = name;
    return true;
}

std::string DesktopBridge::composeMail(const std::string& subject, const std::string& body,
                                       const std::string& attachmentName, const std::string& attachment,
                                       int64_t wallMillis, int serial) {
    const std::string boundary = "=_glimmerholt_" + std::to_string(wallMillis) + "_" + std::to_string(serial);
    const bool html = body.find('<') != std::string::npos;
    std::string m;
    m += std::string("From: Glimmerholt <glimmerholt@localhost>") + kCrlf;
    m += "Date: " + rfc5322Date(wallMillis) + kCrlf;
    m += subjectHeader(subject);
    m += "Message-ID: <" + std::to_string(wallMillis) + "." + std::to_string(serial) +
         "@glimmerholt.localhost>" + kCrlf;
    m += std::string("MIME-Version: 1.0") + kCrlf;
    // Mail clients open such a message as a draft, ready to address and send.
    m += std::string("X-Unsent: 1") + kCrlf;
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + kCrlf;
    m += kCrlf;
    m += std::string("This is a multi-part message in MIME format.") + kCrlf;
    m += "--" + boundary + kCrlf;
    m += std::string("Content-Type: ") + (html ? "text/html" : "text/plain") + "; charset=\"utf-8\"" + kCrlf;
    m += std::string("Content-Transfer-Encoding: base64") + kCrlf;
    m += kCrlf;
    m += base64Lines(body);
    m += "--" + boundary + kCrlf;
    m += "Content-Type: " + attachmentType(attachment) + "; name=\"" + attachmentName + "\"" + kCrlf;
    m += std::string("Content-Transfer-Encoding: base64") + kCrlf;
    m += "Content-Disposition: attachment; filename=\"" + attachmentName + "\"" + kCrlf;
    m += kCrlf;
    m += base64Lines(attachment);
    m += "--" + boundary + "--" + kCrlf;
    return m;
}

bool DesktopBridge::sendMail(const std::string& subject, const std::string& body,
                             const std::string& attachment, std::string& file) {
    file.clear();
    std::string data;
    if (attachment.empty() || !readWhole(attachment, data) || data.empty()) {
        eng::log("mail: the attachment \"%s\" cannot be read; no message written", attachment.c_str());
        return false;
    }
    if (_options.outboxDir.empty()) {
        eng::log("mail: no outbox folder; no message written");
        return false;
    }
    const std::string dir = withoutTrailingSlash(_options.outboxDir);
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string name = freshName(dir, "message", ".eml");
    if (ec || name.empty()) {
        eng::log("mail: cannot make a message in \"%s\"", dir.c_str());
        return false;
    }
    std::string attachmentName = fs::path(attachment).filename().string();
    std::string stem = fs::path(attachmentName).stem().string(),
                ext = fs::path(attachmentName).extension().string();
    attachmentName =
        sanitizeName(stem, "picture") + (ext.size() > 1 ? "." + sanitizeName(ext.substr(1), "png") : "");
    const std::string message =
        composeMail(subject, body, attachmentName, data, eng::WallClock::nowMillis(), ++_mails);
    if (!eng::FileUtils::getInstance()->writeFileAtomically(dir + "/" + name, message)) {
        eng::log("mail: cannot write \"%s\"", name.c_str());
        return false;
    }
    file = name;
    return true;
}

bool DesktopBridge::requestPermission(int code, int /*mask*/) {
    if (_options.denyPermissions) eng::log("permission %d refused in this run", code);
    return !_options.denyPermissions;
}

std::string DesktopBridge::storagePath() {
    return _options.dataDir.empty() ? HostBridge::storagePath() : withoutTrailingSlash(_options.dataDir);
}

}  // namespace host
