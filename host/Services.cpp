#include "Services.h"

#include <cstdlib>
#include <memory>

#include "UserDirs.h"
#include "audio/AudioEngine.h"
#include "bridge/HostBridge.h"
#include "desktop/DesktopBridge.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"

namespace host {

namespace {
std::unique_ptr<DesktopBridge> g_bridge;

// Photos go to the pictures folder on the desktop, into the data folder everywhere else.
std::string albumRoot(const HostOptions& options, const DataFolder& data) {
    if (options.headless || !options.dataDir.empty()) return data.path() + "album";
    if (std::string pictures = xdgUserDir("PICTURES"); !pictures.empty()) return pictures;
    if (const char* home = std::getenv("HOME")) return std::string(home) + "/Pictures";
    return data.path() + "album";
}
}  // namespace

void setUpServices(const HostOptions& options, const DataFolder& data) {
    DesktopBridge::Options bridge;
    bridge.dataDir = data.storagePath();
    bridge.albumDir = albumRoot(options, data);
    bridge.outboxDir = data.path() + "outbox";
    bridge.analyticsFile = data.path() + "analytics.jsonl";
    bridge.denyPermissions = options.denyPermissions;
    bridge.albumFail = options.albumFail;
    g_bridge = std::make_unique<DesktopBridge>(bridge);
    studio::HostBridge::install(g_bridge.get());

    auto* files = eng::FileUtils::getInstance();
    files->setAssetRoot(options.assetsDir.empty() ? options.programDir + "assets" : options.assetsDir);
    files->setSearchPaths({});
    files->setWritablePath(data.storagePath());
    eng::UserDefault::getInstance()->setFilePath(data.storeFile());
    eng::AudioEngine::getInstance()->setBackend(eng::createAudioBackend(options.audioBackend));
}

void tearDownServices() {
    studio::HostBridge::install(nullptr);
    g_bridge.reset();
}

}  // namespace host
