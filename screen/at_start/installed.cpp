// Linked into executables that do not start through program_start::begin:
// the log reports through the kit from the first line, as in the programs.
#include "screen/kit_screen.h"

namespace {

[[maybe_unused]] const bool installed = (kit_screen::install(), true);

}  // namespace
