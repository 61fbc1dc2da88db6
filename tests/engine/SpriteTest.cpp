/*
 * Checks how sprites, frame animations and progress timers turn their state into sizes, textures
 * and draw quads. A recording renderer stands in for the director's own and collects quads and
 * released textures, which the tests then inspect instead of pixels. The fixture runs a scene, so
 * actions on nodes added to it advance as frames() or seconds() moves time, while draw() visits a
 * node directly and needs no scene. Textures are autoreleased, so the lifetime test empties the
 * pool by hand.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "action/ActionProgress.h"
#include "action/Animate.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "node/Animation.h"
#include "node/ProgressTimer.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "node/SpriteFrame.h"
#include "render/Renderer.h"
#include "render/Texture2D.h"
#include "support/EngineFixture.h"
#include "support/RecordingRenderer.h"

using namespace eng;
using testing_support::RecordingRenderer;

namespace {

class SpriteTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Kept so that TearDown can put it back: the recorder is a member of the fixture, and the
        // director must not point at it once the test object is gone.
        previous = Director::getInstance()->getRenderer();
        Director::getInstance()->setRenderer(&recorder);
        scene = Scene::create();
        runScene(scene);
    }
    void TearDown() override {
        EngineFixture::TearDown();  // frees the textures while the recorder still listens
        Director::getInstance()->setRenderer(previous);
    }
    // An autoreleased texture of w x h opaque white pixels.
    static Texture2D* texture(int w, int h) {
        std::vector<uint8_t> px(size_t(w * h * 4), 255);
        auto* t = new Texture2D();
        t->initWithData(px.data(), w, h);
        // The pool now holds the creating reference, so the texture outlives a pool clear only if
        // a sprite or frame has retained it.
        t->autorelease();
        return t;
    }
    // The pointer is only compared, not followed, so this may be asked about a texture that no
    // longer exists.
    bool released(const Texture2D* t) const {
        return std::find(recorder.released.begin(), recorder.released.end(), t) != recorder.released.end();
    }
    void draw(Node* node) {
        // Quads from an earlier draw or from scene frames must not be counted with this one.
        recorder.quads.clear();
        node->visit(&recorder, AffineTransform::IDENTITY, 255);
    }

    RecordingRenderer recorder;
    Renderer* previous = nullptr;
    Scene* scene = nullptr;
};

TEST_F(SpriteTest, SizesFollowThePictureAndTheRect) {
    auto* tex = texture(40, 20);
    auto* sprite = Sprite::createWithTexture(tex);
    EXPECT_EQ(sprite->getContentSize(), Size(40, 20));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 40, 20));

    sprite->setTextureRect(Rect(4, 2, 10, 6));
    EXPECT_EQ(sprite->getContentSize(), Size(10, 6));
    sprite->setTexture(texture(8, 16));  // a new picture resets the rect
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 8, 16));
    EXPECT_EQ(sprite->getContentSize(), Size(8, 16));
    // A rect given at creation sets the size at once, without the full picture size showing first.
    EXPECT_EQ(Sprite::createWithTexture(tex, Rect(0, 10, 5, 10))->getContentSize(), Size(5, 10));

    size_t before = logLines.size();
    // A failed load costs one log line and leaves texture, rect and size alone.
    sprite->setTexture("no/such/picture.png");  // keeps what it had
    EXPECT_EQ(sprite->getContentSize(), Size(8, 16));
    EXPECT_EQ(logLines.size(), before + 1);

    auto* empty = Sprite::create();
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    EXPECT_EQ(empty->getSpriteFrame(), nullptr);
    // With no texture there is nothing to draw, so not even an empty quad is sent.
    draw(empty);
    EXPECT_TRUE(recorder.quads.empty());
}

TEST_F(SpriteTest, BoundingBoxTurnsAndScalesAboutTheCentre) {
    struct Case {
        // The 40 x 20 sprite is centred on (100, 100). Scale 2 makes it 80 x 40, so the box starts
        // at (100 - 40, 100 - 20) = (60, 80). A quarter turn either way swaps the sides: at scale
        // 0.5 the 20 x 10 sprite becomes 10 x 20 and starts at (95, 90).
        float scale, rotation;
        Rect box;
    } cases[] = {
        {1, 0, Rect(80, 90, 40, 20)},
        {2, 0, Rect(60, 80, 80, 40)},
        {1, 90, Rect(90, 80, 20, 40)},
        {0.5f, -90, Rect(95, 90, 10, 20)},
    };
    for (const auto& c : cases) {
        auto* sprite = Sprite::createWithTexture(texture(40, 20));
        sprite->setPosition(100, 100);
        sprite->setScale(c.scale);
        sprite->setRotation(c.rotation);
        Rect b = sprite->getBoundingBox();
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " rotation " << c.rotation);
        // Compared with a few units of rounding allowed, since a box turned through sine and
        // cosine need not come out exact.
        EXPECT_FLOAT_EQ(b.origin.x, c.box.origin.x);
        EXPECT_FLOAT_EQ(b.origin.y, c.box.origin.y);
        EXPECT_FLOAT_EQ(b.size.width, c.box.size.width);
        EXPECT_FLOAT_EQ(b.size.height, c.box.size.height);
    }
}

TEST_F(SpriteTest, FrameKeepsItsTextureAliveAndBringsOnlyTextureAndRect) {
    auto* tex = texture(30, 20);
    auto* source = Sprite::createWithTexture(tex, Rect(10, 5, 12, 8));
    SpriteFrame* frame = source->getSpriteFrame();
    frame->retain();
    AutoreleasePool::getInstance()->clear();  // the source sprite and its own reference are gone
    ASSERT_FALSE(released(tex));
    EXPECT_EQ(frame->getTexture(), tex);
    EXPECT_EQ(frame->getRect(), Rect(10, 5, 12, 8));

    auto* target = Sprite::createWithTexture(texture(4, 4));
    // Flip and blend are set before the frame arrives, to show that setSpriteFrame leaves both as
    // they were.
    target->setFlippedY(true);
    target->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    target->retain();
    target->setSpriteFrame(frame);
    // After this the target sprite is what keeps the texture alive.
    frame->release();
    EXPECT_FALSE(released(tex));
    EXPECT_EQ(target->getTexture(), tex);
    EXPECT_EQ(target->getContentSize(), Size(12, 8));
    EXPECT_TRUE(target->isFlippedY());
    EXPECT_FALSE(target->isFlippedX());
    EXPECT_EQ(target->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);

    target->release();
    // The pool still holds the target's creating reference, so only this clear destroys the sprite
    // and, with it, the last hold on the texture.
    AutoreleasePool::getInstance()->clear();
    EXPECT_TRUE(released(tex));
}

TEST_F(SpriteTest, DrawsOneQuadWithItsLook) {
    auto* parent = Node::create();
    parent->setPosition(100, 200);
    auto* tex = texture(40, 20);
    auto* sprite = Sprite::createWithTexture(tex, Rect(5, 0, 20, 10));
    parent->addChild(sprite);
    sprite->setPosition(10, 10);
    sprite->setColor(Color3B(10, 20, 30));
    sprite->setOpacity(128);
    sprite->setFlippedX(true);
    sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    // The default differs from the blend function just set, so the check on the quad can't pass by
    // accident.
    EXPECT_EQ(Sprite::create()->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);

    draw(parent);
    ASSERT_EQ(recorder.quads.size(), 1u);
    const DrawQuad& q = recorder.quads[0];
    EXPECT_EQ(q.texture, tex);
    EXPECT_EQ(q.texRect, Rect(5, 0, 20, 10));
    EXPECT_EQ(q.size, Size(20, 10));
    // Parent plus position minus half the size: x is 100 + 10 - 10 = 100 and y is 200 + 10 - 5 =
    // 205.
    EXPECT_EQ(q.transform.apply(Vec2(0, 0)), Vec2(100, 205));  // lower-left corner, parent included
    EXPECT_EQ(q.color, Color4B(10, 20, 30, 128));
    EXPECT_EQ(q.blend, BlendFunc::ALPHA_PREMULTIPLIED);
    // The flip travels as a flag; the texture rect and the transform stay as they would be
    // unflipped.
    EXPECT_TRUE(q.flipX);
    EXPECT_FALSE(q.flipY);

    sprite->setVisible(false);
    draw(parent);
    EXPECT_TRUE(recorder.quads.empty());
}

// --- frame animation ---

class AnimateTest : public SpriteTest {
protected:
    // The frames are told apart by their width: frame i is i + 1 points wide.
    Animation* animation(unsigned loops, bool restore) {
        auto* tex = texture(8, 8);
        auto* a = Animation::create();
        for (int i = 0; i < 3; ++i) a->addSpriteFrame(SpriteFrame::create(tex, Rect(0, 0, float(i + 1), 8)));
        a->setDelayPerUnit(0.1);
        a->setLoops(loops);
        a->setRestoreOriginalFrame(restore);
        return a;
    }
    Sprite* sprite() {
        auto* s = Sprite::createWithTexture(texture(8, 8));  // the original frame is 8 wide
        // Actions advance only on nodes in the running scene, so the sprite is added before a test
        // gives it one.
        scene->addChild(s);
        return s;
    }
    // Undoes the width coding: widths 1, 2 and 3 give frames 0, 1 and 2, and the original 8 wide
    // picture gives 7.
    int shown(const Sprite* s) const { return int(s->getContentSize().width) - 1; }
};

TEST_F(AnimateTest, ShowsTheFrameOfTheElapsedTimeAcrossLoops) {
    auto* s = sprite();
    s->runAction(Animate::create(animation(2, false)));
    std::vector<int> seen;
    for (int step = 0; step < 40; ++step) {
        frames(1);
        // Each animation frame lasts 6 ticks and the samples fall on ticks 1, 4, 7 and so on,
        // never on a multiple of 6, so rounding at a frame change can't alter the result. Two
        // loops end at tick 36; the samples at 37 and 40 show that the last frame stays.
        if (step % 3 == 0) seen.push_back(shown(s));
    }
    // Sampled at 1, 4, 7, ... frames of 1/60 s: 0.1 s a frame, three frames a loop, two loops.
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 2, 2}));
}

TEST_F(AnimateTest, DurationAndWhatIsLeftAtTheEnd) {
    struct Case {
        const char* what;
        unsigned loops;
        bool restore;
        int stopAfterFrames;  // 0: run to the end
        double duration;
        int finalFrame;  // -1: the original one
    } cases[] = {
        {"ends on the last frame", 1, false, 0, 0.3, 2},
        {"ends restored", 2, true, 0, 0.6, -1},
        {"stopped keeps the frame shown", 1, false, 8, 0.3, 1},
        {"stopped restores", 1, true, 8, 0.3, -1},
        {"endless loops do not overflow", UINT_MAX, false, 14, 0.3 * 4294967295.0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* s = sprite();
        auto* animate = Animate::create(animation(c.loops, c.restore));
        EXPECT_DOUBLE_EQ(animate->getDuration(), c.duration);
        s->runAction(animate);
        if (c.stopAfterFrames) {
            frames(c.stopAfterFrames);
            s->stopAllActions();
        } else {
            // The extra 0.05 s is three ticks, so rounding in the summed steps can't leave the
            // action unfinished.
            seconds(c.duration + 0.05);
            EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
        }
        // The original picture is 8 wide, which shown() reports as 7.
        EXPECT_EQ(shown(s), c.finalFrame == -1 ? 7 : c.finalFrame);
        s->removeFromParent();
    }
}

// --- progress timer ---

TEST_F(SpriteTest, ProgressPercentageIsClampedByTheTimerAndItsActions) {
    auto* timer = ProgressTimer::create(Sprite::createWithTexture(texture(50, 10)));
    EXPECT_EQ(timer->getContentSize(), Size(50, 10));
    // NaN compares false with both limits, so a plain pair of comparisons could let it through;
    // the timer has to turn it into 0.
    for (auto [in, out] : {std::pair{40.0f, 40.0f}, {-20.0f, 0.0f}, {150.0f, 100.0f}, {NAN, 0.0f}}) {
        timer->setPercentage(in);
        EXPECT_EQ(timer->getPercentage(), out) << in;
    }
    scene->addChild(timer);

    // The ends are clamped before time is applied. The action takes 30 ticks, so one tick gives
    // 100 / 30 = 3.33; from an unclamped -10 to 120 it would still be below zero.
    timer->runAction(ProgressFromTo::create(0.5, -10, 120));
    frames(1);
    EXPECT_NEAR(timer->getPercentage(), 100.0f / 30, 0.01f);  // from 0, not from -10
    seconds(0.6);
    EXPECT_EQ(timer->getPercentage(), 100.0f);

    timer->setPercentage(30);
    timer->runAction(ProgressTo::create(0.5, -40));  // from where it is when it starts
    // Halfway from 30 to the clamped 0 is 15. Aiming at -40 would already have reached -5, shown
    // as 0.
    frames(15);
    EXPECT_NEAR(timer->getPercentage(), 15.0f, 0.01f);
    seconds(0.5);
    EXPECT_EQ(timer->getPercentage(), 0.0f);

    size_t before = logLines.size();
    // A missing sprite is logged but still gives a timer, so callers get an object either way.
    EXPECT_NE(ProgressTimer::create(nullptr), nullptr);
    EXPECT_EQ(logLines.size(), before + 1);
}

TEST_F(SpriteTest, ProgressBarDrawsTheShownPartOfItsSprite) {
    // The sprite shows a 100x40 part of its texture, starting at (20, 10).
    struct Case {
        const char* what;
        // The midpoint is the side the bar grows from, and the rate is 1 on the axis that follows
        // the percentage and 0 on the axis that stays full.
        Vec2 midpoint, rate;
        bool flipX, flipY;
        Rect quad;     // local rect of the drawn part (y up)
        Rect texRect;  // texture pixels, rows from the top
    } cases[] = {
        {"left to right", {0, 0.5f}, {1, 0}, false, false, Rect(0, 0, 25, 40), Rect(20, 10, 25, 40)},
        {"right to left", {1, 0.5f}, {1, 0}, false, false, Rect(75, 0, 25, 40), Rect(95, 10, 25, 40)},
        {"bottom up", {0.5f, 0}, {0, 1}, false, false, Rect(0, 0, 100, 10), Rect(20, 40, 100, 10)},
        {"left to right, flipped", {0, 0.5f}, {1, 0}, true, false, Rect(0, 0, 25, 40), Rect(95, 10, 25, 40)},
        {"bottom up, flipped", {0.5f, 0}, {0, 1}, false, true, Rect(0, 0, 100, 10), Rect(20, 10, 100, 10)},
    };
    auto* tex = texture(200, 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* inner = Sprite::createWithTexture(tex, Rect(20, 10, 100, 40));
        inner->setFlippedX(c.flipX);
        inner->setFlippedY(c.flipY);
        // The quad has to mix both objects: blend function and flips come from the inner sprite,
        // opacity from the timer.
        inner->setBlendFunc(BlendFunc::ADDITIVE);
        auto* timer = ProgressTimer::create(inner);
        timer->setType(ProgressTimer::Type::BAR);
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(25);
        timer->setOpacity(100);
        // With the anchor at zero and no position set, the transform's origin is the local corner
        // of the drawn part.
        timer->setAnchorPoint(Vec2::ZERO);
        draw(timer);
        ASSERT_EQ(recorder.quads.size(), 1u);
        const DrawQuad& q = recorder.quads[0];
        EXPECT_EQ(q.transform.apply(Vec2::ZERO), c.quad.origin);
        EXPECT_EQ(q.size, c.quad.size);
        EXPECT_EQ(q.texRect, c.texRect);
        EXPECT_EQ(q.flipX, c.flipX);
        EXPECT_EQ(q.flipY, c.flipY);
        EXPECT_EQ(q.blend, BlendFunc::ADDITIVE);
        EXPECT_EQ(q.color.a, 100);
        timer->setPercentage(0);
        draw(timer);
        EXPECT_TRUE(recorder.quads.empty());
    }
}

}  // namespace
