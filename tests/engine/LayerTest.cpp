/*
 * Checks that full-screen layers take their size from the design resolution, sit with their
 * lower-left corner at their position yet scale and turn about the centre, draw one plain quad
 * when coloured, and let touches through. The fixture sets a 600 by 1000 canvas before each test,
 * and the expected numbers follow from it.
 */
#include <string>
#include <vector>

#include "director/Director.h"
#include "director/GLView.h"
#include "event/EventDispatcher.h"
#include "event/EventListener.h"
#include "node/Layer.h"
#include "node/Scene.h"
#include "render/Renderer.h"
#include "support/EngineFixture.h"
#include "support/RecordingRenderer.h"

using namespace eng;
using testing_support::RecordingRenderer;

namespace {

class LayerTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Not the default canvas, so a hard-coded size shows.
        Director::getInstance()->getOpenGLView()->setDesignResolutionSize(600, 1000);
    }
};

TEST_F(LayerTest, LayersSitAtTheLowerLeftAndScaleAboutTheCentre) {
    for (Layer* layer : std::vector<Layer*>{Layer::create(), LayerColor::create(Color4B(0, 0, 0, 160))}) {
        SCOPED_TRACE(layer->getClassName());
        EXPECT_EQ(layer->getContentSize(), Size(600, 1000));
        EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
        EXPECT_EQ(layer->getBoundingBox(), Rect(0, 0, 600, 1000));
        EXPECT_EQ(layer->convertToWorldSpace(Vec2(30, 40)), Vec2(30, 40));

        layer->setScale(1.5f);
        // Scaling is about (300, 500): the half sizes become 450 and 750, so the corner moves to
        // 300 - 450 = -150 and 500 - 750 = -250.
        EXPECT_EQ(layer->getBoundingBox(), Rect(-150, -250, 900, 1500));
        EXPECT_EQ(layer->convertToWorldSpace(Vec2(300, 500)), Vec2(300, 500));
        layer->setScale(1);
        layer->setRotation(180);
        // A half turn about the centre sends the lower-left corner to the upper-right one.
        EXPECT_EQ(layer->convertToWorldSpace(Vec2(0, 0)), Vec2(600, 1000));
    }
}

TEST_F(LayerTest, ColourLayerDrawsItsColourWithItsOpacityAsAlpha) {
    auto* layer = LayerColor::create(Color4B(255, 0, 0, 180));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getColor(), Color3B(255, 0, 0));
    EXPECT_EQ(layer->getOpacity(), 180);
    layer->setOpacity(200);
    layer->setPosition(10, 20);

    RecordingRenderer recorder;
    // Visited by hand with no parent transform and full parent opacity, so the recorded alpha is
    // the layer's own 200, not the 180 it was created with.
    layer->visit(&recorder, AffineTransform::IDENTITY, 255);
    ASSERT_EQ(recorder.quads.size(), 1u);
    const DrawQuad& q = recorder.quads[0];
    EXPECT_EQ(q.texture, nullptr);
    EXPECT_EQ(q.size, Size(600, 1000));
    EXPECT_EQ(q.color, Color4B(255, 0, 0, 200));
    EXPECT_EQ(q.transform.apply(Vec2::ZERO), Vec2(10, 20));

    EXPECT_EQ(LayerColor::create()->getOpacity(), 0);
    EXPECT_EQ(LayerColor::create(Color4B::BLACK, 120, 60)->getContentSize(), Size(120, 60));
    size_t before = logLines.size();
    // A negative width is refused with null and one log line.
    EXPECT_EQ(LayerColor::create(Color4B::BLACK, -1, 60), nullptr);
    EXPECT_EQ(logLines.size(), before + 1);
}

TEST_F(LayerTest, LayersTakeNoTouchesOfTheirOwn) {
    auto* scene = Scene::create();
    auto* below = Node::create();
    below->setContentSize(Size(600, 1000));
    scene->addChild(below);
    scene->addChild(Layer::create());
    // Both layers are added after the listening node and cover it, so one that swallowed touches
    // would leave began at 0.
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 200)));
    int began = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [&](Touch*, Event*) { return ++began, true; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    runScene(scene);
    tap(Vec2(300, 500));
    EXPECT_EQ(began, 1);
}

}  // namespace
