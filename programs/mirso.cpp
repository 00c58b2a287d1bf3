// Mirso, the in-loop inversion program (inloop_inversion/mirso.h).
#include "screen/program_start.h"
#include "inloop_inversion/mirso.h"
#include "kit/qt/choose.h"

int main() {
    return program_start::run(prg::id::mirso, [] {
        kit::choose_front_end();
        inloop_inversion::mirso();
    });
}
