// Lumdra, the model slicing program (slicing/lumdra.h).
#include "screen/program_start.h"
#include "kit/qt/choose.h"
#include "slicing/lumdra.h"

int main() {
    return program_start::run(prg::id::lumdra, [] {
        kit::choose_front_end();
        slicing::lumdra();
    });
}
