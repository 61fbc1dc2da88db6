#pragma once

#include <functional>
#include <string>

#include "grid/IAPAdapter.h"

namespace eng {
class Node;
}
namespace studio {
class GridView;
}

// The item adapter of the game's grids: each cell carries the gift-lock badge while the reward
// gift still holds its item back, and a hidden choice frame; finger steps on a cell go to the
// owner. Indexes are 1-based, as the gift service expects them.
class IAPAdapterM : public studio::IAPAdapter {
public:
    enum class TouchEventType : int { DOWN = 0, UP = 1, CANCEL = 2 };
    using TouchCallback = std::function<void(eng::Node* item, TouchEventType type)>;

    static constexpr int kLockTag = 40;
    static constexpr int kLockZOrder = 10;
    static constexpr const char* kLockImage = "content/lock_reward.png";

    // An empty chooseImage means no frame. The grid (when given) takes the adapter as its own.
    static IAPAdapterM* createM(studio::GridView* grid, std::string chooseImage);
    IAPAdapterM(studio::GridView* grid, const std::string& chooseImage);
    ~IAPAdapterM() override = default;

    void setTouchEventCall(const TouchCallback& callback) { touchCallback = callback; }

    void itemDown(eng::Node* item) override;
    void itemUp(eng::Node* item) override;
    void itemCancel(eng::Node* item) override;
    void itemView(eng::Node* item, long index) override;
    void itemRefresh(eng::Node* item, long index) override;

    // -1 for null or a node that is not one of this adapter's cells.
    int getIndexByNode(eng::Node* item) const;

private:
    void report(eng::Node* item, TouchEventType type);
    bool isItemFree(long index) const;

    TouchCallback touchCallback;
};
