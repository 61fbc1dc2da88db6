#include "bridge/KVRInternalLibManager.h"

#include "base/Log.h"
#include "base/ResetRegistry.h"
#include "base/Trace.h"
#include "bridge/HostBridge.h"
#include "render/Image.h"

namespace studio {

namespace {
bool g_newsShown = false;
}

void KVRInternalLibManager::popAlertDialog(const std::string& text) {
    eng::Trace::write("alert", {{"text", text}});
    HostBridge::get()->showAlert(text);
}

void KVRInternalLibManager::rateUs() {
    eng::log("rate us");
    HostBridge::get()->rateUs();
}

void KVRInternalLibManager::doNewsBlast() {
    if (g_newsShown) return;
    // Set before the bridge is called, so a nested request during that call returns at once.
    g_newsShown = true;
    eng::log("news pop-up");
    HostBridge::get()->newsBlast();
}

void KVRInternalLibManager::saveToAlbum(eng::Image* image, const std::function<void(bool)>& callback,
                                        const std::string& album) {
    std::string file;
    bool ok = false;
    int w = 0, h = 0;
    if (image && image->getData()) {
        w = image->getWidth();
        h = image->getHeight();
        ok = HostBridge::get()->saveToAlbum(*image, album, file);
    } else {
        eng::log("saveToAlbum: no picture to save");
    }
    // Failures are traced too: without picture data the bridge is not asked, and the entry has an
    // empty file name, size 0 by 0 and ok false.
    eng::Trace::write("album", {{"album", album}, {"file", file}, {"w", w}, {"h", h}, {"ok", ok}});
    if (callback) HostBridge::later([callback, ok] { callback(ok); });
}

void KVRInternalLibManager::sendEmailAndFilePic(const std::string& subject, const std::string& body,
                                                const std::string& attachmentPath) {
    std::string file;
    HostBridge::get()->sendMail(subject, body, attachmentPath, file);
    eng::Trace::write("mail", {{"subject", subject}, {"file", file}, {"attachment", attachmentPath}});
}

namespace {
const bool kResets =
    eng::ResetRegistry::add(eng::ResetRegistry::Stage::Framework, "news", [] { g_newsShown = false; });
}  // namespace

}  // namespace studio
