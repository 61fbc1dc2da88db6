#pragma once

#include <optional>
#include <string>

#include "base/Geometry.h"

namespace eng {

// Where live particles are kept, and so what they follow once emitted.
enum class ParticlePositionType {
    Free,      // the world: moving the system or its parents leaves them where they are
    Relative,  // the system's parent: they follow the parent, not the system
    Grouped,   // the system itself: they move with it
};

// An emitter as a particle file describes it (XML property list, assets/FORMATS.md).
// Variances spread a value evenly over value ± variance. Angles in degrees, counter-clockwise
// from +x; spins in degrees, clockwise; colours 0 to 1.
struct ParticleConfig {
    float duration = -1;  // seconds of emission; -1 without end
    int maxParticles = 0;
    float emissionRate = 0;  // particles a second; 0: maxParticles over one life
    float life = 1, lifeVariance = 0;
    float startSize = 16, startSizeVariance = 0;
    float endSize = -1, endSizeVariance = 0;  // -1: the start size
    Color4F startColor, startColorVariance{0, 0, 0, 0};
    Color4F endColor, endColorVariance{0, 0, 0, 0};
    float startSpin = 0, startSpinVariance = 0, endSpin = 0, endSpinVariance = 0;
    float speed = 0, speedVariance = 0;
    float angle = 90, angleVariance = 0;
    Vec2 gravity;
    float radialAcceleration = 0, radialAccelerationVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;
    Vec2 sourcePosition, sourcePositionVariance;
    ParticlePositionType positionType = ParticlePositionType::Free;
    bool additive = false;
    std::string texture;  // file name, beside the particle file or an asset name; empty: plain quads

    // The config, or nothing with `error` saying why.
    static std::optional<ParticleConfig> parse(const std::string& text, std::string& error);
};

}  // namespace eng
