#pragma once

#include <string>
#include <vector>

#include "node/Node.h"
#include "particle/ParticleConfig.h"

namespace eng {

class Texture2D;

// A particle emitter read from a particle file, stepped on the scheduler while it runs and
// drawn as one textured quad a particle.
class ParticleSystem : public Node {
public:
    // Null (and one log line) for a missing, unreadable or malformed file.
    static ParticleSystem* create(const std::string& file);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithConfig(const ParticleConfig& config);
    ~ParticleSystem() override;

    // Seconds of emission; -1 emits without end. Counted from the last reset.
    void setDuration(float seconds) { _config.duration = seconds; }
    float getDuration() const { return _config.duration; }
    // Once emission has ended and the last particle has died, the system removes itself from
    // its parent with cleanup. Never for a system without end, even when stopped.
    void setAutoRemoveOnFinish(bool on) { _autoRemove = on; }
    bool isAutoRemoveOnFinish() const { return _autoRemove; }
    void setPositionType(ParticlePositionType type) { _config.positionType = type; }
    ParticlePositionType getPositionType() const { return _config.positionType; }
    void setEmissionRate(float perSecond) { _config.emissionRate = perSecond; }
    float getEmissionRate() const;
    void setBlendFunc(const BlendFunc& blend);
    BlendFunc getBlendFunc() const;
    const ParticleConfig& getConfig() const { return _config; }
    Texture2D* getTexture() const { return _texture; }

    // Stops emitting; live particles play out.
    void stopSystem();
    // Emits again from the start, with no particles left.
    void resetSystem();
    bool isActive() const { return _active; }
    size_t getParticleCount() const { return _particles.size(); }

    // Stepped while it runs; entering again resumes it, even after a cleanup.
    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) override;

private:
    struct Particle {
        Vec2 position, origin, velocity;
        Color4F color, colorStep;
        float size = 0, sizeStep = 0;
        float rotation = 0, rotationStep = 0;
        float radial = 0, tangential = 0;
        float life = 0;
    };
    void emit();
    // Where a new particle starts, in the space particles are kept in.
    Vec2 emissionOrigin() const;
    // From the particles' space to this node's.
    AffineTransform particleToNode() const;

    ParticleConfig _config;
    Texture2D* _texture = nullptr;  // retained
    std::vector<Particle> _particles;
    bool _active = true;
    bool _autoRemove = false;
    float _elapsed = 0;
    float _emitCounter = 0;
    bool _hasBlend = false;
    BlendFunc _blend;
};

}  // namespace eng
