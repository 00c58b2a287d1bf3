// Lumdra, the model slicing program (slicing/lumdra.h).
#include "common/prg.h"
#include "kit/qt/choose.h"
#include "slicing/lumdra.h"

int main() {
    prg::set(prg::id::lumdra);
    kit::choose_front_end();
    slicing::lumdra();
}
