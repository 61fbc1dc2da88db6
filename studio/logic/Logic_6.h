#pragma once

#include "tool/OperateLogic_rect.h"

namespace studio {

class CreateDynamic;

// The named areas of OperateLogic_rect with the particle following the finger.
class Logic_6 : public OperateLogic_rect {
public:
    static CreateDynamic* Logic_6gd;
    static Logic_6* createRuntime();
};

}  // namespace studio
