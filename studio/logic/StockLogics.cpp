/*
 * Lists the names of the stock logics by reading each class's static registration object, which
 * also makes the linker bring those classes in.
 */
#include "logic/StockLogics.h"

#include "logic/Logic_1.h"
#include "logic/Logic_10.h"
#include "logic/Logic_11.h"
#include "logic/Logic_2.h"
#include "logic/Logic_3.h"
#include "logic/Logic_4.h"
#include "logic/Logic_6.h"
#include "logic/Logic_MakeUp.h"
#include "tool/CreateDynamic.h"

namespace studio {

std::vector<std::string> stockLogicNames() {
    const CreateDynamic* all[] = {Logic_1::Logic_1gd,   Logic_2::Logic_2gd,          Logic_3::Logic_3gd,
                                  Logic_4::Logic_4gd,   Logic_6::Logic_6gd,          Logic_10::Logic_10gd,
                                  Logic_11::Logic_11gd, Logic_MakeUp::Logic_MakeUpgd};
    std::vector<std::string> names;
    // These pointers are null until their own files' static initialisers have run, so a very early
    // call skips them.
    for (const CreateDynamic* c : all)
        if (c) names.push_back(c->getName());
    return names;
}

}  // namespace studio
