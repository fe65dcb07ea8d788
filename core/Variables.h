#pragma once

// A module's shared variables and their start values are written once, in a list file
// (no include guard) of lines
//     VARIABLE(type, name, start value)
// that the module's header expands into the declarations and its reset function into
// the assignments that put every variable back to its start value:
//     #define VARIABLE VEXLO_DECLARE_VARIABLE
//     #include "core/globalsList.h"
//     #undef VARIABLE

#define VEXLO_DECLARE_VARIABLE(type, name, start) inline type name = start;
#define VEXLO_RESET_VARIABLE(type, name, start) name = start;
