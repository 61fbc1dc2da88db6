#include "particle/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "base/Random.h"
#include "base/ResetRegistry.h"
#include "platform/FileUtils.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"

namespace eng {

namespace {

// Particles draw from their own stream of the engine's generator, so how many particles a
// scene shows never shifts the numbers the game draws.
class ParticleRandom {
public:
    ParticleRandom() : _saved(Random::state()) { Random::setState(s_state); }
    ~ParticleRandom() {
        s_state = Random::state();
        Random::setState(_saved);
    }
    ParticleRandom(const ParticleRandom&) = delete;
    ParticleRandom& operator=(const ParticleRandom&) = delete;
    // Evenly in [-1, 1).
    static float spread() { return static_cast<float>(Random::nextDouble() * 2 - 1); }
    static void restart() { s_state = kFirstState; }

private:
    static constexpr uint64_t kFirstState = 0x2F4B5A1C330EULL;
    static inline uint64_t s_state = kFirstState;
    uint64_t _saved;
};

// Call it only while a ParticleRandom is alive, or the number is taken from the game's stream. A
// value of 10 with variance 2 gives 8 up to just under 12; zero variance draws no number at all.
float vary(float value, float variance) {
    return variance == 0 ? value : value + variance * ParticleRandom::spread();
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Braces evaluate from left to right, so the channels draw their numbers in a fixed order: r, g,
// b, a.
Color4F varyColor(const Color4F& c, const Color4F& v) {
    return {clamp01(vary(c.r, v.r)), clamp01(vary(c.g, v.g)), clamp01(vary(c.b, v.b)),
            clamp01(vary(c.a, v.a))};
}

const bool kResets =
    ResetRegistry::add(ResetRegistry::Stage::Engine, "particles", [] { ParticleRandom::restart(); });

// Keeps the slash so that a name can be appended: "fx/fire.plist" gives "fx/", and a bare file
// name gives an empty string.
std::string folderOf(const std::string& file) {
    size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& file) {
    return createAutoreleasedWith<ParticleSystem>(&ParticleSystem::initWithFile, file);
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    return createAutoreleasedWith<ParticleSystem>(&ParticleSystem::initWithConfig, config);
}

// A missing or malformed particle file fails, but a missing texture does not: its name is cleared,
// and the system runs with plain quads.
bool ParticleSystem::initWithFile(const std::string& file) {
    auto* fu = FileUtils::getInstance();
    if (!fu->isFileExist(file)) {
        log("particle file \"%s\": not found", file.c_str());
        return false;
    }
    std::string error;
    std::optional<ParticleConfig> config = ParticleConfig::parse(fu->getStringFromFile(file), error);
    if (!config) {
        log("particle file \"%s\": %s", file.c_str(), error.c_str());
        return false;
    }
    if (!config->texture.empty()) {
        // Beside the particle file first, then as an asset name.
        std::string beside = folderOf(file) + config->texture;
        if (fu->isFileExist(beside))
            config->texture = beside;
        else if (!fu->isFileExist(config->texture)) {
            log("particle file \"%s\": texture \"%s\" not found; particles are drawn plain", file.c_str(),
                config->texture.c_str());
            config->texture.clear();
        }
    }
    return initWithConfig(*config);
}

bool ParticleSystem::initWithConfig(const ParticleConfig& config) {
    if (!Node::init()) return false;
    if (config.maxParticles <= 0) {
        log("ParticleSystem: maxParticles must be above 0");
        return false;
    }
    _config = config;
    if (!config.texture.empty())
        assignRetained(_texture, TextureCache::getInstance()->addImage(config.texture));
    // Emission stops at maxParticles, so this one allocation is enough for the system's life.
    _particles.reserve(static_cast<size_t>(config.maxParticles));
    return true;
}

ParticleSystem::~ParticleSystem() {
    safeRelease(_texture);
}

// Without a rate of its own, the system spreads maxParticles over one life: 100 particles with a
// life of 2 seconds make 50 a second. A life of 0 gives rate 0, which update() takes as no
// emission.
float ParticleSystem::getEmissionRate() const {
    if (_config.emissionRate > 0) return _config.emissionRate;
    return _config.life > 0 ? static_cast<float>(_config.maxParticles) / _config.life : 0;
}

void ParticleSystem::setBlendFunc(const BlendFunc& blend) {
    _blend = blend;
    _hasBlend = true;
}

// A blend set by hand wins. Otherwise the choice depends on the texture as well as the config,
// because premultiplied colours already contain their alpha and must not be multiplied by it
// again.
BlendFunc ParticleSystem::getBlendFunc() const {
    if (_hasBlend) return _blend;
    bool premultiplied = _texture && _texture->hasPremultipliedAlpha();
    if (_config.additive) return premultiplied ? BlendFunc{blend::ONE, blend::ONE} : BlendFunc::ADDITIVE;
    return premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

// Only emission ends here; update() goes on stepping live particles whatever _active says.
void ParticleSystem::stopSystem() {
    _active = false;
    _elapsed = _config.duration >= 0 ? std::max(_elapsed, _config.duration) : _elapsed;
    _emitCounter = 0;
}

void ParticleSystem::resetSystem() {
    _active = true;
    _elapsed = 0;
    _emitCounter = 0;
    _particles.clear();
}

// The result is in world, parent or node space, by position type. particleToNode() must handle the
// same cases, or particles are drawn away from where they were emitted.
Vec2 ParticleSystem::emissionOrigin() const {
    switch (_config.positionType) {
        case ParticlePositionType::Free:
            return convertToWorldSpace(Vec2::ZERO);
        case ParticlePositionType::Relative:
            return _position;
        case ParticlePositionType::Grouped:
            break;
    }
    return Vec2::ZERO;
}

// For Free particles, draw() multiplies the node's transform by this inverse, which cancels the
// node's own movement and leaves them in place in the world.
AffineTransform ParticleSystem::particleToNode() const {
    switch (_config.positionType) {
        case ParticlePositionType::Free:
            return getWorldToNodeTransform();
        case ParticlePositionType::Relative:
            return getParentToNodeTransform();
        case ParticlePositionType::Grouped:
            break;
    }
    return AffineTransform::IDENTITY;
}

void ParticleSystem::emit() {
    const ParticleConfig& c = _config;
    Particle p;
    p.life = std::max(0.0f, vary(c.life, c.lifeVariance));
    // A variance larger than the life can bring it down to 0. Such a particle is dropped, which
    // also keeps the divisions by life below valid.
    if (p.life <= 0) return;
    // Kept per particle as the centre for radial and tangential acceleration; the source position
    // offset is not part of it.
    p.origin = emissionOrigin();
    p.position = p.origin + c.sourcePosition +
                 Vec2(vary(0, c.sourcePositionVariance.x), vary(0, c.sourcePositionVariance.y));
    p.color = varyColor(c.startColor, c.startColorVariance);
    Color4F end = varyColor(c.endColor, c.endColorVariance);
    // Change per second, so that the end colour is reached as life runs out: alpha from 1 to 0
    // over 2 seconds is -0.5.
    p.colorStep = {(end.r - p.color.r) / p.life, (end.g - p.color.g) / p.life, (end.b - p.color.b) / p.life,
                   (end.a - p.color.a) / p.life};
    p.size = std::max(0.0f, vary(c.startSize, c.startSizeVariance));
    // Exactly -1 means no change in size: the end equals this particle's own varied start, and the
    // end variance is not used.
    float endSize = c.endSize == -1 ? p.size : std::max(0.0f, vary(c.endSize, c.endSizeVariance));
    p.sizeStep = (endSize - p.size) / p.life;
    p.rotation = vary(c.startSpin, c.startSpinVariance);
    p.rotationStep = (vary(c.endSpin, c.endSpinVariance) - p.rotation) / p.life;
    double angle = vary(c.angle, c.angleVariance) * M_PI / 180.0;
    float speed = vary(c.speed, c.speedVariance);
    p.velocity =
        Vec2(static_cast<float>(std::cos(angle)) * speed, static_cast<float>(std::sin(angle)) * speed);
    p.radial = vary(c.radialAcceleration, c.radialAccelerationVariance);
    p.tangential = vary(c.tangentialAcceleration, c.tangentialAccelerationVariance);
    _particles.push_back(p);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::update(float dt) {
    // Holds the system until update() returns, since removal from the parent at the end may give
    // up the last other reference.
    RefGuard self(this);
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.life -= dt;
        if (p.life <= 0) {
            // The last particle fills the gap, which avoids shifting the rest but changes the
            // drawing order. The index stays put, so the moved particle is still stepped in this
            // update.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        Vec2 radial = p.position - p.origin;
        float length = radial.length();
        // A particle still at its origin has no direction; the zero vector avoids dividing by zero
        // and leaves only gravity acting on it.
        radial = length > 0 ? radial / length : Vec2::ZERO;
        // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radial + tangential * p.tangential + _config.gravity;
        p.velocity += accel * dt;
        p.position += p.velocity * dt;
        p.color = {p.color.r + p.colorStep.r * dt, p.color.g + p.colorStep.g * dt,
                   p.color.b + p.colorStep.b * dt, p.color.a + p.colorStep.a * dt};
        p.size = std::max(0.0f, p.size + p.sizeStep * dt);
        p.rotation += p.rotationStep * dt;
        ++i;
    }

    // Emission follows the stepping loop, so new particles are first moved and aged in the next
    // update.
    if (_active) {
        _elapsed += dt;
        float rate = getEmissionRate();
        if (rate > 0) {
            ParticleRandom stream;
            float interval = 1.0f / rate;
            _emitCounter += dt;
            // Time left over is carried on: at 50 a second the interval is 0.02, so a step of 0.05
            // emits two particles and keeps about 0.01. A particle dropped for having no life
            // still uses up its interval.
            while (_emitCounter >= interval &&
                   _particles.size() < static_cast<size_t>(_config.maxParticles)) {
                emit();
                _emitCounter -= interval;
            }
            // A full system does not save up a burst for later.
            if (_particles.size() >= static_cast<size_t>(_config.maxParticles)) _emitCounter = 0;
        }
        // Checked after emitting, so even a duration of 0 gets one update's worth of emission.
        if (_config.duration >= 0 && _elapsed >= _config.duration) stopSystem();
    }

    if (!_active && _particles.empty() && _autoRemove && _config.duration >= 0 && _parent)
        removeFromParentAndCleanup(true);
}

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform, uint8_t opacity) {
    if (!renderer || _particles.empty()) return;
    // Takes a particle's position to this node's space first, then through the transform passed
    // in.
    AffineTransform base = transform * particleToNode();
    Color3B tint = getDisplayedColor();
    DrawQuad quad;
    quad.texture = _texture;
    quad.blend = getBlendFunc();
    // A particle's size is its width, and the height follows the picture: size 16 with a 64 by 32
    // texture draws 16 by 8. Without a texture the quad is square.
    float aspect = 1;
    if (_texture) {
        quad.texRect = Rect(Vec2::ZERO, _texture->getContentSize());
        if (_texture->getPixelsWide() > 0)
            aspect =
                static_cast<float>(_texture->getPixelsHigh()) / static_cast<float>(_texture->getPixelsWide());
    }
    // The steps can carry a colour slightly past 0 or 1, so it is clamped before scaling; without
    // that the cast to a byte could wrap. With scale 255, 0.5 becomes 128.
    auto channel = [](float v, uint8_t scale) {
        return static_cast<uint8_t>(std::lround(clamp01(v) * static_cast<float>(scale)));
    };
    for (const Particle& p : _particles) {
        float w = p.size, h = p.size * aspect;
        if (w <= 0) continue;
        quad.size = Size(w, h);
        AffineTransform t = base * AffineTransform::translation(p.position.x, p.position.y);
        if (p.rotation != 0) t = t * AffineTransform::rotationDegrees(p.rotation);
        // The rightmost transform applies first: the quad is centred on the origin, then rotated,
        // then moved to its position, so it spins about its own middle.
        quad.transform = t * AffineTransform::translation(-w / 2, -h / 2);
        quad.color = Color4B(channel(p.color.r, tint.r), channel(p.color.g, tint.g),
                             channel(p.color.b, tint.b), channel(p.color.a, opacity));
        renderer->drawQuad(quad);
    }
}

}  // namespace eng
