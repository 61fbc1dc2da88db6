#pragma once

#include <new>
#include <string>

#include "node/Node.h"
#include "paint/Scribble.h"

namespace eng {
class EventListenerTouchOneByOne;
class RenderTexture;
}  // namespace eng

namespace studio {

// A painting surface: a canvas render texture, shown through its sprite, that the brush paints
// into on the CPU (see Scribble). Content size is the canvas size, anchor in the middle. A new
// node paints solid, at rate 1, with a brush that is not anti-aliased, and paints under a finger
// that lands on it until disable().
class ScribbleNode : public eng::Node {
public:
    ScribbleNode();
    ~ScribbleNode() override;
    // Null (and one log line) for a size that is not at least one pixel each way.
    static ScribbleNode* create(const eng::Size& size);
    static ScribbleNode* create(int width, int height);
    virtual bool initWithSize(int width, int height);

    // Loaded once through the texture cache; the path already in use changes nothing.
    void useTarget(const std::string& path);
    void useBrush(const std::string& path, int type, float scale = 1.0f);
    void useBrush(int type);
    void setBrushSolid(bool solid, float rate);
    void setBrushAlphaTestValue(float v);
    void setTargetAlphaTestValue(float v);
    void setAntiAliasingBrush(bool on);
    // Smooth sampling of the canvas where it is shown scaled.
    void antiAliasing();
    Scribble* getScribble() { return &_scribble; }

    // World points; the canvas uploads when a pixel changed.
    void paint(const eng::Vec2& fromWorld, const eng::Vec2& toWorld);
    void paint(const eng::Vec2& world) { paint(world, world); }
    // Opacity 255, white, and every pixel transparent again.
    void resetCanvas();
    eng::RenderTexture* getCanvas() const { return _canvas; }

    void enable();
    void disable();
    bool isEnabled() const { return _enabled; }

    void draw(eng::Renderer* renderer, const eng::AffineTransform& transform, uint8_t opacity) override;

protected:
    // Two-phase creation for every painting node class.
    template <class T>
    static T* createSized(int width, int height) {
        return eng::createAutoreleasedWith<T>([&](T* node) { return node->initWithSize(width, height); });
    }
    // A size in points as whole pixels; anything not finite or below half a pixel becomes 0.
    static int pixels(float points);

    // Where a world point falls on the canvas, in canvas points (origin bottom left).
    virtual eng::Vec2 worldToCanvas(const eng::Vec2& world) const;

    Scribble _scribble;

private:
    // Takes in whatever others drew into the canvas since the last upload.
    void syncFromCanvas();
    void upload();
    bool touchBegan(const eng::Vec2& world);

    eng::RenderTexture* _canvas = nullptr;  // retained
    ScribbleCanvas _pixels;
    uint64_t _uploadedVersion = 0;
    std::string _targetPath;
    std::string _brushPath;
    float _brushScale = 1;
    bool _enabled = false;
    eng::EventListenerTouchOneByOne* _listener = nullptr;  // retained
};

}  // namespace studio
