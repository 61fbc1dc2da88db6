/*
 * Keeps one chosen index per group key and shows it by toggling the tagged child of each cell;
 * setData only switches key and cells, so defaultChoose or setChoose must follow to update the
 * frames.
 */
#include "grid/IAPAdapter.h"

#include "node/Node.h"

namespace studio {

IAPAdapter::IAPAdapter(GridView* grid, const std::string& chooseImage)
    : Adapter(grid), _chooseImage(chooseImage) {}

void IAPAdapter::setData(const std::vector<eng::Node*>& items, const std::string& groupKey) {
    // Set before setDatas, so itemView already sees the new key's choice.
    _groupKey = groupKey;
    // Leaves an existing choice alone.
    _choices.try_emplace(groupKey, 1);
    setDatas(items);
}

void IAPAdapter::defaultChoose() {
    setChoose(getChoose());
}

void IAPAdapter::setChoose(long index) {
    _choices[_groupKey] = index;
    const std::vector<eng::Node*>& items = getDatas();
    for (size_t i = 0; i < items.size(); ++i)
        if (eng::Node* frame = items[i]->getChildByTag(kChooseTag))
            frame->setVisible(static_cast<long>(i) + 1 == index);
}

void IAPAdapter::setChoose(const std::string& groupKey, long index) {
    if (groupKey == _groupKey)
        setChoose(index);
    else
        _choices[groupKey] = index;
}

long IAPAdapter::getChoose(const std::string& groupKey) const {
    auto it = _choices.find(groupKey);
    return it == _choices.end() ? 0 : it->second;
}

}  // namespace studio
