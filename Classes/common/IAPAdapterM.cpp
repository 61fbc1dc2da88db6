#include "common/IAPAdapterM.h"

#include <new>

#include "node/Sprite.h"
#include "reward/RewardingService.h"

using eng::Node;

namespace {
// A picture that cannot be loaded has been logged by the loader; an empty sprite keeps the tag.
eng::Sprite* pictureOrEmpty(const std::string& file) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    return sprite ? sprite : eng::Sprite::create();
}
}  // namespace

IAPAdapterM* IAPAdapterM::createM(studio::GridView* grid, std::string chooseImage) {
    return eng::autoreleased(new (std::nothrow) IAPAdapterM(grid, chooseImage));
}

IAPAdapterM::IAPAdapterM(studio::GridView* grid, const std::string& chooseImage)
    : studio::IAPAdapter(grid, chooseImage) {}

void IAPAdapterM::report(Node* item, TouchEventType type) {
    eng::RefGuard self(this);
    // A copy: the owner may replace the callback, or the grid's items, from inside it.
    if (TouchCallback callback = touchCallback) callback(item, type);
}

void IAPAdapterM::itemDown(Node* item) {
    studio::IAPAdapter::itemDown(item);
    report(item, TouchEventType::DOWN);
}

void IAPAdapterM::itemUp(Node* item) {
    studio::IAPAdapter::itemUp(item);
    report(item, TouchEventType::UP);
}

void IAPAdapterM::itemCancel(Node* item) {
    studio::IAPAdapter::itemCancel(item);
    report(item, TouchEventType::CANCEL);
}

bool IAPAdapterM::isItemFree(long index) const {
    return RewardingService::getInstance()->isFree(getGroupKey(), static_cast<int>(index));
}

void IAPAdapterM::itemView(Node* item, long index) {
    if (!item) return;
    const eng::Size& size = item->getContentSize();
    const bool free = isItemFree(index);
    if (!free && !item->getChildByTag(kLockTag)) {
        eng::Sprite* badge = pictureOrEmpty(kLockImage);
        badge->setPosition(eng::Vec2(size.width * 0.7f, size.height * 0.2f));
        item->addChild(badge, kLockZOrder, kLockTag);
    } else if (free && item->getChildByTag(kLockTag)) {
        // A cell kept from another group or position must not carry a badge it no longer earns.
        item->removeChildByTag(kLockTag, true);
    }
    if (!getChooseImage().empty() && !item->getChildByTag(kChooseTag)) {
        eng::Sprite* frame = pictureOrEmpty(getChooseImage());
        frame->setPosition(eng::Vec2(size.width / 2, size.height / 2));
        frame->setVisible(false);
        item->addChild(frame, 0, kChooseTag);
    }
}

void IAPAdapterM::itemRefresh(Node* item, long index) {
    if (!item) return;
    if (item->getChildByTag(kLockTag) && isItemFree(index)) item->removeChildByTag(kLockTag, true);
}

int IAPAdapterM::getIndexByNode(Node* item) const {
    return static_cast<int>(getIndexOf(item));
}
