/*
 * Registers Logic_6 by name with its factory; all its behaviour comes from OperateLogic_rect.
 */
#include "logic/Logic_6.h"

#include "tool/CreateDynamic.h"

namespace studio {

CreateDynamic* Logic_6::Logic_6gd = new CreateDynamic("Logic_6", &Logic_6::createRuntime);

Logic_6* Logic_6::createRuntime() {
    return eng::createAutoreleased<Logic_6>();
}

}  // namespace studio
