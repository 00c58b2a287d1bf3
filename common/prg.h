// The running program's profile. Shared code that behaves differently per
// program (log stem, polling, the bell, file filters, dialog numbering) asks
// prg::current() instead of being compiled once per program.
#pragma once

#include <string>

namespace prg {

enum class id { test, veltris, kaspero, braxenol, quola, mirso, pantero, lumdra };

struct profile {
    id which;
    std::string title;     // "Kaspero": the name as shown in titles
    std::string sPrgName;  // "kaspero": the name in lower case
    std::string sVersn;    // version text
    std::string sUpdate;   // build date text
};

// First call of every main; tests set the profile they exercise.
void set(id which);
const profile& current();
bool is(id which);

}  // namespace prg
