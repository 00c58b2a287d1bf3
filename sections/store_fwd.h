// Pantero's store, named where a module's routines take it: the program
// builds one (sections/store.h) and hands it to every routine that reads or
// writes the program's state.
#pragma once

namespace sections {
struct store;
class export_set;
}  // namespace sections
