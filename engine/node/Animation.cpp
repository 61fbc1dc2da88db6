/*
 * Fills an animation's frame list: frames enter through addSpriteFrame(), which retains them, and
 * the destructor gives each reference back.
 */
#include "node/Animation.h"

#include "base/Log.h"
#include "node/SpriteFrame.h"

namespace eng {

Animation* Animation::create() {
    return createAutoreleased<Animation>();
}

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, double delayPerUnit,
                             unsigned int loops) {
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

Animation::~Animation() {
    for (SpriteFrame* f : _frames) f->release();
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, double delayPerUnit, unsigned int loops) {
    // Skipped nulls shorten the animation: four entries with one null, at 0.5 seconds each, last
    // 1.5 seconds and not 2.
    for (SpriteFrame* f : frames) addSpriteFrame(f);
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Animation: null sprite frame skipped");
        return;
    }
    // One retain per entry, so a frame listed twice is also released twice.
    frame->retain();
    _frames.push_back(frame);
}

void Animation::addSpriteFrameWithFile(const std::string& file) {
    if (SpriteFrame* frame = SpriteFrame::createWithFile(file)) addSpriteFrame(frame);
}

}  // namespace eng
