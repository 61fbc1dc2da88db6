#include "HostRunner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "SceneInspector.h"
#include "application/Application.h"
#include "base/Log.h"
#include "base/Trace.h"
#include "common/GameData.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "event/Event.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "render/Image.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"

namespace host {

namespace {

// Screenshot names come from the script: keep them to a plain file name.
std::string safeName(const std::string& name) {
    // Turns "menu/1" into "menu_1", so a name cannot lead into another folder. Different names can
    // end up the same: "a b" and "a_b" share one file. The cast is needed because isalnum is
    // undefined for negative char values.
    std::string out;
    for (char ch : name)
        out += (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_') ? ch : '_';
    return out.empty() ? "screenshot" : out;
}

using Phase = eng::Director::TouchPhase;

// SIGINT and SIGTERM end a session at the next frame, so its trace still ends with the quit line.
// A signal that comes before the session starts ends it at its first frame.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void onStopSignal(int signal) {
    g_signal = signal;
}

const char* signalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "signal";
}

}  // namespace

StopSignals::StopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &_int);
    ::sigaction(SIGTERM, &action, &_term);
}

StopSignals::~StopSignals() {
    ::sigaction(SIGINT, &_int, nullptr);
    ::sigaction(SIGTERM, &_term, nullptr);
}

HostRunner::HostRunner(HostOptions options) : _options(std::move(options)) {}

HostRunner::~HostRunner() = default;

int HostRunner::run(eng::Application& app, const Script& script) {
    _app = &app;
    StopSignals signals;
    std::string error;
    if (!_started && !start(error)) {
        std::fprintf(stderr, "glimmerholt: %s\n", error.c_str());
        teardown();
        return 1;
    }

    _launch.makeView(app);
    if (!_launch.finishLaunching(app)) {
        teardown();
        return 1;
    }

    // The launch frame: the first scene enters before the script's first command.
    frame();
    for (const ScriptCommand& c : script.commands()) {
        if (_stopped) break;
        execute(c);
    }
    // Without a script the game runs until --seconds, if given.
    if (script.commands().empty() && _options.seconds > 0)
        while (frame()) {
        }
    if (!_stopped) stop("script");
    teardown();
    return 0;
}

bool HostRunner::start(std::string& error) {
    // Headless opens nothing a person would see or hear; an explicit choice in the environment wins.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The session handles SIGINT and SIGTERM itself (above); SDL would turn them into a quit event
    // that nothing headless reads.
    ::setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);

    if (!_launch.open(error)) return false;
    _clockStartMicros = _options.clockStartMillis * 1000;
    _clockOffsetMicros = 0;
    syncClock();
    _launch.begin([this] { return _clock.micros(); }, _options.clockStartMillis, _options.seed);
    _started = true;
    return true;
}

void HostRunner::teardown() {
    _launch.end();
    _app = nullptr;
    _started = false;
}

bool HostRunner::frame() {
    if (_stopped) return false;
    if (const int signal = g_signal) {
        stop("signal", signal);
        return false;
    }
    auto* director = eng::Director::getInstance();
    if (_options.seconds > 0 && director->getTotalTime() >= _options.seconds - 1e-9) {
        stop("seconds");
        return false;
    }
    director->mainLoop(kFrameSeconds);
    ++_framesRun;
    // Between frames, the trace stamp and the wall clock are those of the coming frame: what a
    // command does is seen there.
    eng::Trace::setTime(director->getTotalTime(), static_cast<int64_t>(director->getTotalFrames()));
    syncClock();
    if (director->isEnded()) {
        Launch::event("end");
        _stopped = true;
        _stopReason = "end";
        return false;
    }
    return true;
}

void HostRunner::syncClock() {
    // From the frame count, so the clock does not drift by rounding 1/60 s every frame.
    auto frameCount = static_cast<double>(eng::Director::getInstance()->getTotalFrames());
    // At 60 frames a second, frame 90 gives 1,500,000 microseconds past the start. Adding a
    // rounded 16,667 for each frame would instead reach 1,000,020 after one second.
    _clock.setMicros(_clockStartMicros + _clockOffsetMicros + std::llround(frameCount * 1e6 * kFrameSeconds));
}

// Returns whether the run can go on. A count of zero or less plays nothing and just reports the
// state.
bool HostRunner::frames(int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        if (!frame()) return false;
    return !_stopped;
}

void HostRunner::stop(const char* reason, int signal) {
    Launch::quit(reason, signal ? signalName(signal) : nullptr);
    _stopped = true;
    _stopReason = reason;
    _stopSignal = signal;
}

eng::Vec2 HostRunner::toDesign(double x, double y) const {
    eng::Vec2 framePoint(static_cast<float>(x), static_cast<float>(y));
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    return view ? view->frameToDesign(framePoint) : framePoint;
}

// Each phase gets a frame of its own, so a press and its release do not fall into the same step.
void HostRunner::touch(Phase phase, const eng::Vec2& designPoint) {
    eng::Director::getInstance()->queueTouch(phase, designPoint);
    frame();
}

void HostRunner::tapAt(const eng::Vec2& p) {
    touch(Phase::Began, p);
    // The frame that delivered the press may have ended the run.
    if (!_stopped) touch(Phase::Ended, p);
}

void HostRunner::drag(const eng::Vec2& from, const eng::Vec2& to, double seconds) {
    touch(Phase::Began, from);
    // 0.1 s makes 6 steps, and a drag from x 0 to 60 then moves to 10, 20 and so on up to 60. With
    // the press and the release that takes 8 frames. A duration of zero still makes one move,
    // straight to the end point.
    int64_t steps = std::max<int64_t>(1, std::llround(seconds / kFrameSeconds));
    for (int64_t i = 1; i <= steps && !_stopped; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(steps);
        touch(Phase::Moved, from + (to - from) * k);
    }
    if (!_stopped) touch(Phase::Ended, to);
}

std::optional<eng::Vec2> HostRunner::nodePoint(int line, const std::string& name, const char* what) const {
    eng::Node* node = SceneInspector::frontMostVisible(eng::Director::getInstance()->getRunningScene(), name);
    if (!node) {
        eng::log("script line %d: no visible node named \"%s\" to %s", line, name.c_str(), what);
        return std::nullopt;
    }
    return SceneInspector::worldCentre(node);
}

void HostRunner::execute(const ScriptCommand& c) {
    using Op = ScriptCommand::Op;
    auto* director = eng::Director::getInstance();
    const auto& n = c.numbers;
    switch (c.op) {
        case Op::Invalid:
            eng::log("script line %d: %s; skipped", c.line, c.text.c_str());
            break;
        case Op::Wait:
            frames(std::llround(n[0] / kFrameSeconds));
            break;
        case Op::Frames:
            frames(static_cast<int64_t>(n[0]));
            break;
        case Op::Down:
            touch(Phase::Began, toDesign(n[0], n[1]));
            break;
        case Op::Move:
            touch(Phase::Moved, toDesign(n[0], n[1]));
            break;
        case Op::Up:
            touch(Phase::Ended, toDesign(n[0], n[1]));
            break;
        case Op::Tap:
            tapAt(toDesign(n[0], n[1]));
            break;
        case Op::Drag:
            drag(toDesign(n[0], n[1]), toDesign(n[2], n[3]), n[4]);
            break;
        case Op::TapNode:
            if (auto p = nodePoint(c.line, c.text, "tap")) tapAt(*p);
            break;
        case Op::DownNode:
            if (auto p = nodePoint(c.line, c.text, "touch")) touch(Phase::Began, *p);
            break;
        case Op::MoveNode:
            if (auto p = nodePoint(c.line, c.text, "move to")) touch(Phase::Moved, *p);
            break;
        case Op::UpNode:
            if (auto p = nodePoint(c.line, c.text, "lift on")) touch(Phase::Ended, *p);
            break;
        case Op::DragNode: {
            auto from = nodePoint(c.line, c.text, "drag from");
            auto to = from ? nodePoint(c.line, c.target, "drag to") : std::nullopt;
            if (from && to) drag(*from, *to, n[0]);
            break;
        }
        case Op::Back:
            director->queueKey(eng::KeyCode::Back, true);
            director->queueKey(eng::KeyCode::Back, false);
            frame();
            break;
        case Op::Background:
            if (_inBackground) {
                eng::log("script line %d: already in the background", c.line);
                break;
            }
            _inBackground = true;
            Launch::event("background");
            _app->enteredBackground();
            break;
        case Op::Foreground:
            if (!_inBackground) {
                eng::log("script line %d: not in the background", c.line);
                break;
            }
            _inBackground = false;
            Launch::event("foreground");
            _app->willEnterForeground();
            break;
        case Op::Clock: {
            // The parser bounds the step; the sum is checked here, where the clock is known.
            int64_t step = std::llround(n[0] * 1e6);
            int64_t wall = _clock.micros() + step;
            if (wall < 0 || wall / 1000 > HostOptions::kLatestClockMillis) {
                eng::log("script line %d: clock %+.3f would take the wall clock out of 1970 to 9999; skipped",
                         c.line, n[0]);
                break;
            }
            _clockOffsetMicros += step;
            syncClock();
            break;
        }
        case Op::Screenshot:
            screenshot(c.text);
            break;
        case Op::Dump:
            dump();
            break;
        case Op::StatePictures:
            statePictures(c.text);
            break;
        case Op::Quit:
            stop("quit");
            break;
    }
}

void HostRunner::screenshot(const std::string& name) {
    std::string file;
    auto* director = eng::Director::getInstance();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (_options.screenshotsDir.empty()) {
        eng::log("screenshot %s: no --screenshots folder given", name.c_str());
    } else if (director->drawScene(), !_launch.renderer() || !_launch.renderer()->readFrame(rgba, w, h)) {
        eng::log("screenshot needs the GL renderer");
    } else {
        std::error_code ec;
        std::filesystem::create_directories(_options.screenshotsDir, ec);
        std::string path = _options.screenshotsDir + "/" + safeName(name) + ".png";
        eng::Image image;
        if (image.initWithRawData(rgba.data(), w, h) && image.saveToFile(path, false))
            file = path;
        else
            eng::log("screenshot %s: cannot write the picture", name.c_str());
    }
    eng::Trace::write("screenshot", {{"name", name}, {"file", file}});
}

void HostRunner::dump() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) {
        eng::log("dump: no running scene");
        // A null tree keeps one trace line for each dump command, even with no scene to describe.
        eng::Trace::write("dump", {{"tree", nullptr}});
        return;
    }
    eng::Trace::write("dump", {{"tree", SceneInspector::dump(scene)}});
}

void HostRunner::statePictures(const std::string& name) {
    GameData* data = GameData::getInstance();
    const std::pair<const char*, eng::Sprite*> held[] = {{"makeup", data->getMakeUpSprite()},
                                                         {"eyeshadow", data->getEyeShadowSprite()}};
    for (const auto& [part, sprite] : held) {
        std::string file;
        int w = 0, h = 0;
        eng::Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
        if (texture) {
            w = texture->getPixelsWide();
            h = texture->getPixelsHigh();
            const auto& pixels = texture->getPixels();
            std::vector<uint8_t> rows(pixels.begin(), pixels.end());
            // Upright, as the sprite shows it.
            const size_t stride = static_cast<size_t>(w) * 4;
            if (sprite->isFlippedY() && rows.size() == stride * static_cast<size_t>(h))
                for (int y = 0; y < h / 2; ++y)
                    std::swap_ranges(rows.begin() + static_cast<std::ptrdiff_t>(stride * y),
                                     rows.begin() + static_cast<std::ptrdiff_t>(stride * (y + 1)),
                                     rows.begin() + static_cast<std::ptrdiff_t>(stride * (h - 1 - y)));
            if (_options.screenshotsDir.empty()) {
                eng::log("state-pictures %s: no --screenshots folder given", name.c_str());
            } else {
                std::error_code ec;
                std::filesystem::create_directories(_options.screenshotsDir, ec);
                std::string path = _options.screenshotsDir + "/" + safeName(name) + "-" + part + ".png";
                eng::Image image;
                if (image.initWithRawData(rows.data(), w, h) && image.saveToFile(path, false))
                    file = path;
                else
                    eng::log("state-pictures %s: cannot write the %s picture", name.c_str(), part);
            }
        }
        eng::Trace::write("picture", {{"name", name + "-" + part}, {"file", file}, {"size", {w, h}}});
    }
}

}  // namespace host
