// Braxenol, the inversion engine (engine/braxenol.h).
#include "common/program_start.h"
#include "engine/braxenol.h"
#include "kit/qt/choose.h"

int main() {
    program_start::begin(prg::id::braxenol);
    kit::choose_front_end();
    engine::braxenol();
}
