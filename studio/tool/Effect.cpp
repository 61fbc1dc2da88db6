#include "tool/Effect.h"

namespace studio {

void Effect::execute(Tool*, bool) {}

}  // namespace studio
