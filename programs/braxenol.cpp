// Braxenol, the inversion engine (engine/braxenol.h).
#include "common/prg.h"
#include "engine/braxenol.h"
#include "kit/qt/choose.h"

int main() {
    prg::set(prg::id::braxenol);
    kit::choose_front_end();
    engine::braxenol();
}
