#include "core/globals.h"

namespace globals {

void resetToStartValues()
{
#define VARIABLE VEXLO_RESET_VARIABLE
#include "core/globalsList.h"
#undef VARIABLE
}

} // namespace globals
