#include "DesktopRunner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Launch.h"
#include "application/Application.h"
#include "base/Log.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "render/Renderer.h"
#include "render/gl/GlRenderer.h"

namespace host {

namespace {

using Phase = eng::Director::TouchPhase;

int64_t systemMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Microseconds of the time of day: no two launches share one.
long timeOfDaySeed() {
    using namespace std::chrono;
    return static_cast<long>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

// Where the frame lies in the window once fitted with its aspect kept.
struct Fit {
    float scale = 1, offsetX = 0, offsetY = 0;
};

// The smaller ratio wins, so the whole frame fits and the spare room is split evenly. A 640x960
// frame in an 800x960 window gets scale 1 and offsetX 80.
Fit fitOf(SDL_Window* window, const eng::Size& frame) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    Fit f;
    f.scale = std::min(w / frame.width, h / frame.height);
    // A window with no width or height would give scale 0, and toDesign divides by it.
    if (f.scale <= 0) f.scale = 1;
    f.offsetX = (w - frame.width * f.scale) / 2;
    f.offsetY = (h - frame.height * f.scale) / 2;
    return f;
}

// A window point (origin top left) as a design point.
eng::Vec2 toDesign(SDL_Window* window, const eng::Size& frame, int x, int y) {
    Fit f = fitOf(window, frame);
    // Undoes the fit and flips y, because window y grows downwards and frame y upwards. With the
    // 800x960 window above, the window point (80, 0) becomes (0, 960). Points in the side bars
    // give coordinates outside the frame.
    eng::Vec2 framePoint((x - f.offsetX) / f.scale, frame.height - (y - f.offsetY) / f.scale);
    eng::GLView* view = eng::Director::getInstance()->getOpenGLView();
    return view ? view->frameToDesign(framePoint) : framePoint;
}

}  // namespace

eng::Size DesktopRunner::windowSize(const eng::Size& frame, const eng::Size& usable) {
    const float scale = std::min(usable.width * 0.95f / frame.width, usable.height * 0.95f / frame.height);
    return eng::Size(std::max(1.0f, std::floor(frame.width * scale)),
                     std::max(1.0f, std::floor(frame.height * scale)));
}

int DesktopRunner::run(const std::function<std::unique_ptr<eng::Application>()>& makeApp) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "glimmerholt: cannot start the window system: %s\n", SDL_GetError());
        return 1;
    }
    // The window system goes with the run, whichever way it ends, so a process may run another.
    struct WindowSystem {
        ~WindowSystem() { SDL_Quit(); }
    } windowSystem;
    Launch launch(_options);
    std::string error;
    if (!launch.open(error)) {
        std::fprintf(stderr, "glimmerholt: %s\n", error.c_str());
        return 1;
    }

    // Fitted to the usable part of the screen, portrait; the frame as it is when the screen is unknown.
    const eng::Size frame = _options.frameSize;
    SDL_Rect usable{0, 0, 0, 0};
    eng::Size size = frame;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
        size = windowSize(frame, eng::Size(static_cast<float>(usable.w), static_cast<float>(usable.h)));
    eng::GlRenderer::prepareWindow();
    SDL_Window* window = SDL_CreateWindow(
        "Glimmerholt", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(size.width),
        static_cast<int>(size.height), SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "glimmerholt: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }

    auto* director = eng::Director::getInstance();
    // Real time, from --clock-start when given; the chances differ from launch to launch unless
    // --seed fixes them.
    const int64_t clockStart = _options.clockStartGiven ? _options.clockStartMillis : systemMillis();
    std::function<int64_t()> wallClock;
    if (_options.clockStartGiven) {
        const auto origin = std::chrono::steady_clock::now();
        wallClock = [clockStart, origin] {
            auto since = std::chrono::steady_clock::now() - origin;
            return clockStart * 1000 + std::chrono::duration_cast<std::chrono::microseconds>(since).count();
        };
    }
    launch.begin(std::move(wallClock), clockStart, _options.seedGiven ? _options.seed : timeOfDaySeed());

    std::unique_ptr<eng::Application> made = makeApp();
    eng::Application& app = *made;
    eng::Renderer* renderer = launch.makeView(app, window);
    director->setDrawEveryFrame(true);
    // Most frames of a touch game change little or nothing: redraw only what changed.
    auto* gl = dynamic_cast<eng::GlRenderer*>(renderer);
    if (gl) gl->setIncremental(true);
    int status = 0;
    if (!renderer || !launch.finishLaunching(app)) status = 1;

    bool running = status == 0, background = false, mouseDown = false;
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                        mouseDown = true;
                        director->queueTouch(Phase::Began, toDesign(window, frame, e.button.x, e.button.y));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
                        director->queueTouch(Phase::Moved, toDesign(window, frame, e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && mouseDown &&
                        e.button.which != SDL_TOUCH_MOUSEID) {
                        mouseDown = false;
                        director->queueTouch(Phase::Ended, toDesign(window, frame, e.button.x, e.button.y));
                    }
                    break;
                case SDL_KEYUP:
                    if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                        director->queueKey(eng::KeyCode::Back, true);
                        director->queueKey(eng::KeyCode::Back, false);
                    }
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED && gl) gl->windowExposed();
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !background) {
                        background = true;
                        Launch::event("background");
                        app.enteredBackground();
                    } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                                e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                               background) {
                        background = false;
                        Launch::event("foreground");
                        app.willEnterForeground();
                    }
                    break;
                default:
                    break;
            }
        }
        Uint64 now = SDL_GetPerformanceCounter();
        // A long stall (a drag of the window, a debugger) is not played back as one huge frame.
        double dt = std::min((now - last) / freq, 0.1);
        last = now;
        director->mainLoop(dt);
        if (director->isEnded()) {
            Launch::event("end");
            running = false;
        }
        if (!background) renderer->present();
        // Pace to 60 frames a second: the virtual display may have no vsync.
        double spent = (SDL_GetPerformanceCounter() - now) / freq;
        double wait = director->getAnimationInterval() - spent;
        if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
    }
    if (status == 0 && !director->isEnded()) Launch::quit("window");

    launch.end();
    SDL_DestroyWindow(window);
    return status;
}

}  // namespace host
