#include "Launch.h"

#include <algorithm>
#include <vector>

#include "RegisteredNames.h"
#include "Services.h"
#include "application/Application.h"
#include "base/Clock.h"
#include "base/Log.h"
#include "base/Random.h"
#include "base/ResetRegistry.h"
#include "base/Trace.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "render/Renderer.h"

namespace host {

Launch::Launch(const HostOptions& options) : _options(options) {}

Launch::~Launch() {
    if (_begun) end();
}

bool Launch::open(std::string& error) {
    if (!_data.open(_options.dataDir, _options.headless, error)) return false;
    if (!_options.tracePath.empty() && !_trace.open(_options.tracePath)) {
        error = "cannot write the trace file \"" + _options.tracePath + "\"";
        return false;
    }
    return true;
}

void Launch::begin(std::function<int64_t()> wallClock, int64_t clockStartMillis, long seed) {
    eng::ResetRegistry::resetAll();
    eng::WallClock::setSource(std::move(wallClock));
    eng::Random::seed(seed);
    eng::Trace::setTime(0, 0);
    setUpServices(_options, _data);
    _begun = true;

    const eng::Size& frame = _options.frameSize;
    eng::Trace::write("host", {{"event", "launch"},
                               {"size", {static_cast<int>(frame.width), static_cast<int>(frame.height)}},
                               {"seed", seed},
                               {"clock_start", clockStartMillis}});
    std::vector<std::string> names = registeredNames();
    std::sort(names.begin(), names.end());
    eng::Trace::write("registry", {{"names", names}});
}

eng::Renderer* Launch::makeView(eng::Application& app, SDL_Window* window) {
    auto* director = eng::Director::getInstance();
    app.drawingSurfaceAttributes();
    director->setOpenGLView(eng::GLView::create(_options.frameSize));
    _renderer = eng::createRenderer("gl", window);
    director->setRenderer(_renderer.get());
    return _renderer.get();
}

bool Launch::finishLaunching(eng::Application& app) {
    if (app.launchFinished()) return true;
    eng::log("host: the application did not finish launching");
    return false;
}

void Launch::end() {
    auto* director = eng::Director::getInstance();
    director->reset();
    _trace.close();
    director->setRenderer(nullptr);
    _renderer.reset();
    if (_begun) tearDownServices();
    eng::ResetRegistry::resetAll();
    _begun = false;
}

void Launch::event(const char* name) {
    eng::Trace::write("host", {{"event", name}});
}

void Launch::quit(const char* reason, const char* signal) {
    eng::Trace::Fields f = {{"event", "quit"}, {"reason", reason}};
    if (signal) f["signal"] = signal;
    eng::Trace::write("host", f);
}

}  // namespace host
