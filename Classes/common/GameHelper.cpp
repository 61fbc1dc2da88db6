#include "common/GameHelper.h"

#include <algorithm>
#include <climits>

#include "armature/Armature.h"
#include "armature/Bone.h"
#include "base/Log.h"
#include "base/Random.h"
#include "bridge/KVRInternalLibManager.h"
#include "director/Director.h"
#include "director/GLView.h"
#include "node/Scene.h"
#include "node/Sprite.h"
#include "node/SpriteFrame.h"
#include "pop/PopLayer.h"
#include "render/Image.h"
#include "render/RenderTexture.h"
#include "render/Texture2D.h"
#include "screen/CMVisibleRect.h"

using namespace eng;

GameHelper* GameHelper::_instance = nullptr;

GameHelper* GameHelper::getInstance() {
    if (!_instance) _instance = new GameHelper();
    return _instance;
}

int GameHelper::getRandNum(int lo, int hi) {
    if (hi < lo) {
        log("GameHelper::getRandNum: upper bound %d below lower bound %d", hi, lo);
        return lo;
    }
    long r = Random::next31();
    // Both ends count: lo 3 and hi 7 give a span of 5, so r = 12 yields 3 + 12 % 5 = 5. The cast
    // comes before the subtraction so that it is done in long.
    long span = static_cast<long>(hi) - lo + 1;
    return static_cast<int>(lo + r % span);
}

void GameHelper::lockScreen() {
    Scene* scene = Director::getInstance()->getRunningScene();
    // The tag check keeps a single lock per scene. Locks are not counted, so one unLockScreen ends
    // several lockScreen calls.
    if (!scene || scene->getChildByTag(kLockTag)) return;
    auto* lock = studio::PopLayer::create(Color4B(0, 0, 0, 0));
    if (!lock) return;
    lock->setTag(kLockTag);
    scene->addChild(lock, INT_MAX);
}

void GameHelper::unLockScreen() {
    // Looks in the scene running now; a lock placed in an earlier scene is not reached from here.
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene) scene->removeChildByTag(kLockTag, true);
}

Sprite* GameHelper::takePhoto(std::vector<Node*> nodes, Size size, bool fit, Node* parent) {
    Size visible = Director::getInstance()->getVisibleSize();
    float scale = 1.0f;
    if (fit && size.width > 0 && size.height > 0)
        scale = std::min(visible.width / size.width, visible.height / size.height);
    Vec2 offset((visible.width - size.width * scale) / 2, (visible.height - size.height * scale) / 2);

    RenderTexture* rt =
        RenderTexture::create(static_cast<int>(size.width * scale), static_cast<int>(size.height * scale));
    if (!rt) return nullptr;
    rt->begin();
    for (Node* n : nodes) {
        if (!n) continue;
        n->setPosition(n->getPosition() - offset);
        n->visit();
    }
    rt->end();
    for (Node* n : nodes)
        if (n) n->setPosition(n->getPosition() + offset);

    rt->getSprite()->getTexture()->setAntiAliasTexParameters();
    Sprite* photo = Sprite::createWithSpriteFrame(rt->getSprite()->getSpriteFrame());
    if (!photo) return nullptr;
    photo->setScale(1.01f / scale);
    photo->setFlippedY(true);
    photo->setAnchorPoint(Vec2(0.5f, 0.5f));
    photo->getTexture()->setAntiAliasTexParameters();
    photo->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);

    if (Image* image = rt->newImage()) {
        retain();  // the album answers on a later frame
        studio::KVRInternalLibManager::saveToAlbum(
            image,
            [this](bool ok) {
                saveDone(ok);
                release();
            },
            kAlbumName);
        image->release();
    }
    if (parent) {
        Size ps = parent->getContentSize();
        photo->setPosition(ps.width / 2, ps.height / 2);
        parent->addChild(photo);
    }
    return photo;
}

void GameHelper::saveDone(bool ok) {
    studio::KVRInternalLibManager::popAlertDialog(ok ? "Save Successfully!" : "Save Failed!");
}

float GameHelper::getScale() {
    GLView* view = Director::getInstance()->getOpenGLView();
    float frameHeight = view ? view->getFrameSize().height : 960.0f;
    // A frame height of 1136 gives a ratio of 1; without a view, 960 gives about 0.845. The design
    // scale is then multiplied in.
    return frameHeight / 1136.0f * studio::CMVisibleRect::getRealDesignScale();
}

void GameHelper::changeSkinWithScale(Armature* armature, const std::string& boneName, Node* node,
                                     float scale) {
    if (!armature) return;
    Bone* bone = armature->getBone(boneName);
    if (!bone || !node) {
        log("GameHelper::changeSkinWithScale: no bone \"%s\" or no picture; nothing changed",
            boneName.c_str());
        return;
    }
    const BoneData* data = bone->getBoneData();
    node->setPosition(data->x * (1 - scale), data->y * (1 - scale));
    node->setScale(scale);
    bone->addDisplay(node, 0);
    bone->changeDisplayWithIndex(0, true);
}
