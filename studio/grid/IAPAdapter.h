#pragma once

#include <map>
#include <string>

#include "grid/Adapter.h"

namespace studio {

// An adapter with a chosen cell per group of items. The chosen cell shows its child tagged
// kChooseTag (the choice frame, which a subclass adds to each cell from getChooseImage()).
// Each group key remembers its own choice; a key seen for the first time chooses item 1.
class IAPAdapter : public Adapter {
public:
    static constexpr int kChooseTag = 10;

    IAPAdapter(GridView* grid, const std::string& chooseImage);

    // Empty: no frame.
    const std::string& getChooseImage() const { return _chooseImage; }

    // Makes groupKey current, then hands the cells to setDatas.
    virtual void setData(const std::vector<eng::Node*>& items, const std::string& groupKey);
    const std::string& getGroupKey() const { return _groupKey; }

    // Frames the remembered choice of the current key.
    void defaultChoose();
    // Frames that cell only (no cell for an index outside 1..count) and remembers it for the
    // current key. Cells without a frame are passed over.
    void setChoose(long index);
    // Remembers a choice for a key; shown at once only when the key is current.
    void setChoose(const std::string& groupKey, long index);
    // 0 when the key has no choice.
    long getChoose() const { return getChoose(_groupKey); }
    long getChoose(const std::string& groupKey) const;

private:
    std::string _chooseImage;
    std::string _groupKey;
    std::map<std::string, long> _choices;
};

}  // namespace studio
