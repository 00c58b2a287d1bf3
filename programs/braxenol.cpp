// Braxenol, the inversion engine (engine/braxenol.h).
#include "screen/program_start.h"
#include "engine/braxenol.h"
#include "kit/qt/choose.h"

int main() {
    return program_start::run(prg::id::braxenol, [] {
        kit::choose_front_end();
        engine::braxenol();
    });
}
