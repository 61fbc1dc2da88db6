#include "model/ModelBones.h"

#include "action/ActionInterval.h"
#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature/Bone.h"
#include "base/StringFormat.h"
#include "node/Sprite.h"
#include "node/SpriteFrame.h"
#include "platform/FileUtils.h"
#include "render/TextureCache.h"

namespace studio {

eng::Armature* ModelBones::loadArmature(const std::string& exportFile, const std::string& name) {
    auto* data = eng::ArmatureDataManager::getInstance();
    data->removeArmatureFileInfo(exportFile);
    data->addArmatureFileInfo(exportFile);
    return eng::Armature::create(name);
}

bool ModelBones::changeSkin(eng::Bone* bone, const std::string& picture, bool addWhenNoSkin) {
    if (!bone) return false;
    // Loading comes before any change to the bone, so a failed load leaves it as it was. When a
    // sprite is already there, this one only supplies its frame.
    eng::Sprite* source = eng::Sprite::create(picture);
    if (!source) return false;
    auto* skin = dynamic_cast<eng::Sprite*>(bone->getDisplay(0));
    if (skin) {
        if (eng::SpriteFrame* frame = source->getSpriteFrame()) skin->setSpriteFrame(frame);
    } else if (addWhenNoSkin) {
        bone->addDisplay(source, 0);
    }
    bone->changeDisplayWithIndex(0, true);
    return true;
}

void ModelBones::setShown(eng::Bone* bone, bool shown) {
    if (eng::Node* display = bone ? bone->getDisplayRenderNode() : nullptr)
        display->setOpacity(shown ? 255 : 0);
}

void ModelBones::fadeDisplay(eng::Bone* bone, float seconds, bool in) {
    eng::Node* display = bone ? bone->getDisplayRenderNode() : nullptr;
    if (!display) return;
    // Actions advance only on a running node, so a display that is not running is entered for the
    // fade. The flag is captured below so that the end leaves only what this call entered.
    const bool enter = !display->isRunning();
    display->stopAllActions();
    if (enter) display->onEnter();
    // Both fades start from the present opacity, so a half-faded display does not jump.
    eng::FiniteTimeAction* fade = in ? static_cast<eng::FiniteTimeAction*>(eng::FadeTo::create(seconds, 255))
                                     : static_cast<eng::FiniteTimeAction*>(eng::FadeOut::create(seconds));
    // Runs on the display itself, so it never outlives it.
    display->runAction(eng::Sequence::create(fade, eng::CallFunc::create([display, enter]() {
                                                 if (enter) display->onExit();
                                             })));
}

bool ModelBones::putOnItem(eng::Armature* model, const std::string& root, const std::string& category,
                           long item, bool hideMissingFirst, bool hideMissingLater, bool addWhenNoSkin) {
    if (!model) return false;
    auto* files = eng::FileUtils::getInstance();
    bool found = false;
    for (int part = 1;; ++part) {
        eng::Bone* bone = model->getBone(eng::format("%s_%d", category.c_str(), part));
        if (!bone) break;
        found = true;
        const std::string base = eng::format("%s/%s/%ld", root.c_str(), category.c_str(), item);
        std::string picture = eng::format("%s_%d.png", base.c_str(), part);
        if (!files->isFileExist(picture)) picture = part == 1 ? base + ".png" : std::string();
        if (!picture.empty() && files->isFileExist(picture)) {
            if (addWhenNoSkin || dynamic_cast<eng::Sprite*>(bone->getDisplay(0)))
                changeSkin(bone, picture, addWhenNoSkin);
            else
                bone->changeDisplayWithIndex(0, true);
        } else if (part == 1 ? hideMissingFirst : hideMissingLater) {
            bone->changeDisplayWithIndex(-1, true);
        }
    }
    eng::TextureCache::getInstance()->removeUnusedTextures();
    return found;
}

}  // namespace studio
