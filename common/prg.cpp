/*
 * Builds the profile of the chosen program and keeps it in one function-local static, which set()
 * replaces as a whole and the other functions read.
 */
#include "common/prg.h"

namespace prg {
namespace {

profile make(id which) {
    const char* update = "17/December/2026";
    switch (which) {
    case id::veltris:  return {which, "Veltris", "veltris", "1.00a", update};
    case id::kaspero:  return {which, "Kaspero", "kaspero", "4.00j", update};
    case id::braxenol: return {which, "Braxenol", "braxenol", "4.00j", update};
    case id::quola:    return {which, "Quola", "quola", "1.00a", update};
    case id::mirso:    return {which, "Mirso", "mirso", "1.00a", update};
    case id::pantero:  return {which, "Pantero", "pantero", "1.00a", update};
    case id::lumdra:   return {which, "Lumdra", "lumdra", "1.00a", update};
    case id::test:     break;
    }
    return {id::test, "Temtest", "temtest", "1.00a", update};
}

// Holds the test profile until set() runs. current() returns a reference to this same object, so a
// later set() also changes what earlier holders of that reference see.
profile& state() {
    static profile p = make(id::test);
    return p;
}

}  // namespace

void set(id which) { state() = make(which); }
const profile& current() { return state(); }
bool is(id which) { return state().which == which; }

}  // namespace prg
