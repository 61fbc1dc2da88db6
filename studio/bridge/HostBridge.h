#pragma once

#include <functional>
#include <string>

namespace eng {
class Image;
}

namespace studio {

// What the host does for the game's device services. The desktop host plugs in its own;
// without one, nothing leaves the process and saves report failure.
class HostBridge {
public:
    virtual ~HostBridge() = default;
    virtual void analytics(const std::string& /*op*/, const std::string& /*name*/,
                           const std::string& /*value*/) {}
    virtual void showAlert(const std::string& /*text*/) {}
    // Writes the picture into the album; `file` is the name the bridge chose.
    virtual bool saveToAlbum(const eng::Image& /*image*/, const std::string& /*album*/,
                             std::string& /*file*/) {
        return false;
    }
    // Writes a message with the picture attached; `file` is the message the bridge wrote.
    virtual bool sendMail(const std::string& /*subject*/, const std::string& /*body*/,
                          const std::string& /*attachment*/, std::string& /*file*/) {
        return false;
    }
    virtual bool requestPermission(int /*code*/, int /*mask*/) { return true; }
    virtual void rateUs() {}
    virtual void newsBlast() {}
    virtual void showMoreGames(int /*type*/) {}
    // A writable folder, without a trailing slash.
    virtual std::string storagePath();

    static void install(HostBridge* bridge);  // not owned; null restores the default
    static HostBridge* get();
    // Runs fn on a later frame, on the engine thread (host results never arrive synchronously).
    static void later(const std::function<void()>& fn);
};

}  // namespace studio
