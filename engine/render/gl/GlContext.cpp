#include "render/gl/GlContext.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <string>
#include <vector>

// The system's D-Bus library keeps allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

namespace eng {

namespace {

// Mesa's driver and EGL libraries are unloaded when the video subsystem quits; their
// allocations would then be reported as leaks of an unknown module. Keeping them loaded lets
// the leak checker see whose they are. Only sanitizer builds need it.
void pinGlDriver() {
#if defined(__SANITIZE_ADDRESS__)
    // Once a process is enough, since RTLD_NODELETE keeps a loaded library in memory for good.
    static bool done = false;
    if (done) return;
    done = true;
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("LIBGL_DRIVERS_PATH")) dirs.emplace_back(env);
    for (const char* d : {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib/aarch64-linux-gnu/dri", "/usr/lib64/dri",
                          "/usr/lib/dri"})
        dirs.emplace_back(d);
    // The directory from the environment is tried first, and the search ends at the first driver
    // that loads.
    for (const auto& d : dirs)
        if (dlopen((d + "/swrast_dri.so").c_str(), RTLD_NOW | RTLD_NODELETE)) break;
    for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0"}) dlopen(lib, RTLD_NOW | RTLD_NODELETE);
#endif
}

// SDL returns null when no video driver is running, and a std::string must not be built from null.
std::string currentDriver() {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "?";
}

}  // namespace

GlContext::~GlContext() {
    destroy();
}

// SDL applies these to windows and contexts made afterwards, so they have no effect on a window
// that already exists.
void GlContext::setAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

bool GlContext::createHeadless(std::string& error) {
    destroy();
    pinGlDriver();
    std::string tried;
    // When the host already runs SDL video it is used as it is, and _startedVideo stays false so
    // that destroy() leaves it running.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            _startedVideo = true;
        } else {
            const char* env = std::getenv("SDL_VIDEODRIVER");
            tried =
                std::string("SDL video (") + (env && *env ? env : "default drivers") + "): " + SDL_GetError();
            // With no display the default drivers fail; the offscreen one needs no display.
            if (!env || std::strcmp(env, "offscreen") != 0) {
                // Override priority is needed because a value in the SDL_VIDEODRIVER environment
                // variable beats a hint of normal priority. The reset below puts the hint back, so
                // later video starts in the process are not forced offscreen.
                SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
                if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
                    _startedVideo = true;
                else
                    tried += std::string("; SDL video (offscreen): ") + SDL_GetError();
                SDL_ResetHint(SDL_HINT_VIDEODRIVER);
            }
            if (!_startedVideo) {
                error = tried;
                return false;
            }
        }
    }
    setAttributes();
    _window = SDL_CreateWindow("glimmerholt", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!_window) {
        // The message is put together before destroy(), which may stop the video subsystem it asks
        // for the driver's name.
        error = "a hidden window on SDL video \"" + currentDriver() + "\": " + SDL_GetError();
        destroy();
        return false;
    }
    _ownsWindow = true;
    if (!createContext(error)) {
        destroy();
        return false;
    }
    // Nobody watches the hidden window, so a swap need not wait for a display refresh. On a host's
    // window the interval is left to the host.
    SDL_GL_SetSwapInterval(0);
    return true;
}

bool GlContext::createOnWindow(SDL_Window* window, std::string& error) {
    destroy();
    pinGlDriver();
    if (!window) {
        error = "no window given";
        return false;
    }
    _window = window;
    _ownsWindow = false;
    if (!createContext(error)) {
        destroy();
        return false;
    }
    return true;
}

// Needs _window set. On failure it may leave a context behind; both callers then run destroy().
bool GlContext::createContext(std::string& error) {
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        error = "an OpenGL ES 3.0 context on SDL video \"" + currentDriver() + "\": " + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // The driver may return another version than the one asked for. Comparing 11 characters
    // accepts "OpenGL ES 3.0" and "OpenGL ES 3.2" alike, and turns down ES 2 or desktop GL.
    if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0) {
        error = std::string("an OpenGL ES 3.0 context on SDL video \"") + currentDriver() + "\": got \"" +
                (version ? version : "no version") + "\"";
        return false;
    }
    return true;
}

// The size is in pixels, which can exceed the window's size in points on a high-density display;
// it is 0 x 0 without a window.
void GlContext::drawableSize(int& width, int& height) const {
    width = height = 0;
    if (_window) SDL_GL_GetDrawableSize(_window, &width, &height);
}

void GlContext::swap() {
    if (_window) SDL_GL_SwapWindow(_window);
}

// Undone in the reverse order of creation: context, window, video subsystem. Every member is
// reset, so a second call does nothing.
void GlContext::destroy() {
    if (_context) {
        SDL_GL_MakeCurrent(_window, nullptr);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
        _context = nullptr;
    }
    if (_window && _ownsWindow) SDL_DestroyWindow(_window);
    _window = nullptr;
    _ownsWindow = false;
    if (_startedVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        _startedVideo = false;
    }
}

}  // namespace eng
