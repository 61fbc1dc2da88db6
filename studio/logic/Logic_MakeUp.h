#pragma once

#include "tool/OperateLogic.h"

namespace studio {

class CreateDynamic;

// A makeup logic: a colour (or picture) index, 1 at first, that item choices change.
class Logic_MakeUp : public OperateLogic {
public:
    static CreateDynamic* Logic_MakeUpgd;
    static Logic_MakeUp* createRuntime();

    virtual void updateIndex(long index);
    long getIndex() const { return _index; }

protected:
    long _index = 1;
};

}  // namespace studio
