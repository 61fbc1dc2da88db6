/*
 * Registers a logic that holds an index; updateIndex() stores any value without a range check, and
 * Logic_10 extends it.
 */
#include "logic/Logic_MakeUp.h"

#include "tool/CreateDynamic.h"

namespace studio {

CreateDynamic* Logic_MakeUp::Logic_MakeUpgd = new CreateDynamic("Logic_MakeUp", &Logic_MakeUp::createRuntime);

Logic_MakeUp* Logic_MakeUp::createRuntime() {
    return eng::createAutoreleased<Logic_MakeUp>();
}

void Logic_MakeUp::updateIndex(long index) {
    _index = index;
}

}  // namespace studio
