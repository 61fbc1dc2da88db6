#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bridge/HostBridge.h"

namespace host {

// The device services on a desktop, also in headless runs: photos are PNG files in the album
// folder, e-mails are .eml messages in the outbox, analytics are JSON lines in a log file.
// Every file name is made here; nothing outside input becomes a path, and nothing is written
// outside the album, outbox and data folders.
class DesktopBridge final : public studio::HostBridge {
public:
    struct Options {
        std::string dataDir;        // the storage path
        std::string albumDir;       // albums are folders in it
        std::string outboxDir;      // .eml messages
        std::string analyticsFile;  // JSON lines, appended; empty: none written
        bool denyPermissions = false;
        bool albumFail = false;
    };

    explicit DesktopBridge(Options options);

    void analytics(const std::string& op, const std::string& name, const std::string& value) override;
    void showAlert(const std::string& text) override;
    bool saveToAlbum(const eng::Image& image, const std::string& album, std::string& file) override;
    bool sendMail(const std::string& subject, const std::string& body, const std::string& attachment,
                  std::string& file) override;
    bool requestPermission(int code, int mask) override;
    std::string storagePath() override;

    // Where the window shows alerts; without one they are only logged.
    void setAlertHook(std::function<void(const std::string&)> hook) { _alertHook = std::move(hook); }

    // The album name as a folder name: only [A-Za-z0-9_-], never empty.
    static std::string sanitizeName(const std::string& name, const std::string& fallback);
    // The message as written: RFC 5322 headers, MIME multipart/mixed, CRLF line ends.
    static std::string composeMail(const std::string& subject, const std::string& body,
                                   const std::string& attachmentName, const std::string& attachment,
                                   int64_t wallMillis, int serial);

private:
    Options _options;
    std::function<void(const std::string&)> _alertHook;
    int _mails = 0;
};

}  // namespace host
