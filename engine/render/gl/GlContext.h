#pragma once

#include <string>

struct SDL_Window;

namespace eng {

// An OpenGL ES 3.0 context through SDL: on the host's window, or on a hidden window of its
// own for headless runs (SDL's offscreen driver where there is no display).
class GlContext final {
public:
    GlContext() = default;
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // The attributes of an ES 3.0 context with RGBA8, depth 24 and stencil 8. Some platforms
    // fix a window's pixel format when it is made, so the host calls this before making it.
    static void setAttributes();

    // False, with `error` naming what was tried, when no context can be made.
    bool createHeadless(std::string& error);
    bool createOnWindow(SDL_Window* window, std::string& error);

    bool hasHostWindow() const { return _window && !_ownsWindow; }
    SDL_Window* getWindow() const { return _window; }
    void drawableSize(int& width, int& height) const;
    void swap();

private:
    bool createContext(std::string& error);
    void destroy();

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _ownsWindow = false;
    bool _startedVideo = false;
};

}  // namespace eng
