/*
 * Two clocks run side by side here: a timed sequence on the layer itself ends the splash, and a
 * chain of one-shot animations keeps the picture moving until then. Each animation sits on its own
 * child sprite, whose action ends in animationEnded, and that starts the next sheet or rebuilds
 * the opening. Clearing the children leaves the layer's own timer running, so a rebuild does not
 * lengthen the splash. A sheet that yields no frames ends its branch of the chain, but the change
 * to the home scene still comes.
 */
#include "scene/DefaultScene.h"

#include <new>

#include "action/ActionInterval.h"
#include "action/Animate.h"
#include "base/Log.h"
#include "director/Director.h"
#include "node/Animation.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "node/SpriteFrame.h"
#include "render/Texture2D.h"
#include "render/TextureCache.h"
#include "scene/HomeScene.h"

using namespace eng;

struct DefaultScene::SheetAnim {
    int rows, cols, frames;
    Vec2 position;  // on the design canvas
    const char* sheet;
    int next;  // what follows when it ends
    float delay;
};

namespace {

using SheetAnim = DefaultScene::SheetAnim;

// The eye plays once and holds its last frame; left, right 1 and right 2 chain into a cycle.
const SheetAnim kEye{3, 6, 18, {310, 570}, "default/eye_animation.png", 9, 0.12f};
// The three sheets last 15 x 0.08 = 1.2 s, 1.2 s and 18 x 0.08 = 1.44 s, so the opening is rebuilt
// after about 3.84 s, before the five seconds are over.
const SheetAnim kLeft{2, 8, 15, {66, 446}, "default/left.png", 0, 0.08f};
const SheetAnim kRight1{2, 8, 15, {545, 585}, "default/right1.png", 1, 0.08f};
const SheetAnim kRight2{3, 6, 18, {510, 441}, "default/right2.png", 2, 0.08f};

// These values are matched in animationEnded. The eye's 9 matches none of them, which is what ends
// its chain.
constexpr int kNextRight1 = 0;
constexpr int kNextRight2 = 1;
constexpr int kNextOpening = 2;

// The lower-left corner of the centred 640 by 960 canvas within the visible area.
Vec2 canvasOffset() {
    // On a visible area of 768 by 1024 the offset is (64, 32) from the visible origin. An area
    // smaller than the canvas gives a negative offset, so the canvas stays centred and its edges
    // are cut.
    Director* d = Director::getInstance();
    Size v = d->getVisibleSize();
    return d->getVisibleOrigin() + Vec2((v.width - 640) / 2, (v.height - 960) / 2);
}

}  // namespace

Scene* DefaultScene::scene() {
    Scene* s = Scene::create();
    DefaultScene* layer = create();
    if (!s || !layer) {
        log("DefaultScene: the splash cannot be made");
        return nullptr;
    }
    s->addChild(layer);
    s->traceInit();
    return s;
}

DefaultScene* DefaultScene::create() {
    return createAutoreleased<DefaultScene>();
}

DefaultScene::~DefaultScene() {
    // The children go first because their sprites and frames hold the sheets, and a texture still
    // held would not count as unused.
    removeAllChildrenWithCleanup(true);
    // The sheets are big and shown once: let them leave memory with the splash.
    TextureCache::getInstance()->removeUnusedTextures();
}

bool DefaultScene::init() {
    if (!Layer::init()) return false;
    buildOpening();
    runAction(Sequence::create(DelayTime::create(kSplashSeconds), CallFunc::create([] {
                                   if (Scene* home = HomeScene::createScene())
                                       Director::getInstance()->replaceScene(home);
                                   else
                                       log("DefaultScene: no home scene to go to; the splash stays");
                               })));
    return true;
}

void DefaultScene::onEnter() {
    Layer::onEnter();
}
void DefaultScene::onExit() {
    Layer::onExit();
}

void DefaultScene::play(const SheetAnim& a) {
    playAnim(a.rows, a.cols, a.frames, canvasOffset() + a.position, a.sheet, a.next, a.delay);
}

void DefaultScene::buildOpening() {
    Director* d = Director::getInstance();
    Vec2 centre = d->getVisibleOrigin() + Vec2(d->getVisibleSize().width / 2, d->getVisibleSize().height / 2);
    for (const char* file : {"default/loading.jpg", "default/bear.png"}) {
        if (Sprite* s = Sprite::create(file)) {
            s->setPosition(centre);
            addChild(s);
        }
    }
    play(kEye);
    play(kLeft);
}

std::vector<SpriteFrame*> DefaultScene::cutSheet(Texture2D* sheet, int rows, int cols, int frames) {
    std::vector<SpriteFrame*> out;
    if (!sheet) return out;
    if (rows < 1 || cols < 1 || frames < 1 || frames > rows * cols) {
        log("DefaultScene: a %dx%d sheet cannot hold %d frames; none cut", rows, cols, frames);
        return out;
    }
    Size size = sheet->getContentSize();
    float w = size.width / cols;
    float h = size.height / rows;
    for (int i = 0; i < rows; ++i) {
        // For 15 frames in 2 rows of 8, the first row gives 8 and the last gives 15 - 8 x 1 = 7.
        int inRow = i == rows - 1 ? frames - cols * (rows - 1) : cols;
        for (int j = 0; j < inRow; ++j)
            if (SpriteFrame* f = SpriteFrame::create(sheet, Rect(j * w, i * h, w, h))) out.push_back(f);
    }
    return out;
}

void DefaultScene::playAnim(int rows, int cols, int frames, Vec2 position, const std::string& sheet, int next,
                            float delay) {
    Texture2D* texture = TextureCache::getInstance()->addImage(sheet);
    std::vector<SpriteFrame*> cut = cutSheet(texture, rows, cols, frames);
    // Without frames the chain stops here rather than spinning through empty animations.
    if (cut.empty()) {
        log("DefaultScene: no frames from \"%s\"; its animation is skipped", sheet.c_str());
        return;
    }
    Animation* animation = Animation::create(cut, delay, 1);
    Sprite* sprite = Sprite::create("default/transparent.png");
    if (!sprite) sprite = Sprite::create();
    if (!animation || !sprite) return;
    sprite->setPosition(position);
    addChild(sprite);
    // The callback may use this because the sprite is a child of the layer, and its actions end
    // when it is removed with cleanup.
    sprite->runAction(Sequence::create(Animate::create(animation),
                                       CallFunc::create([this, next] { animationEnded(next); })));
}

void DefaultScene::animationEnded(int next) {
    switch (next) {
        case kNextRight1:
            play(kRight1);
            break;
        case kNextRight2:
            play(kRight2);
            break;
        case kNextOpening:
            // Finished sprites stay on screen with their last frame, so without this clearing each
            // round would stack new sprites over the old ones.
            removeAllChildrenWithCleanup(true);
            buildOpening();
            break;
        default:
            break;  // the sprite keeps the last frame
    }
}
