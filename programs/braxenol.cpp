// Braxenol, the inversion engine (engine/braxenol.h).
#include "common/prg.h"
#include "engine/braxenol.h"

int main() {
    prg::set(prg::id::braxenol);
    engine::braxenol();
}
