#include "Services.h"

#include "audio/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/UserDefault.h"

namespace host {

void setUpServices(const HostOptions& options, const DataFolder& data) {
    auto* files = eng::FileUtils::getInstance();
    files->setAssetRoot(options.assetsDir.empty() ? options.programDir + "assets" : options.assetsDir);
    files->setSearchPaths({});
    files->setWritablePath(data.storagePath());
    eng::UserDefault::getInstance()->setFilePath(data.storeFile());
    eng::AudioEngine::getInstance()->setBackend(eng::createAudioBackend(options.audioBackend));
}

void tearDownServices() {
    eng::AudioEngine::getInstance()->reset();
    // Before SDL shuts down: the backend closes its device.
    eng::AudioEngine::getInstance()->setBackend(nullptr);
    // The data folder may be a temp one that is about to go.
    eng::UserDefault::getInstance()->setFilePath("");
}

}  // namespace host
