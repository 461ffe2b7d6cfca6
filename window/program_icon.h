#pragma once

// The resource id of the program's icon in both exes: their only icon
// group, so the one that Explorer shows. Read by the resource compiler
// too, so a plain #define.
#define HALVEX_PROGRAM_ICON 1
