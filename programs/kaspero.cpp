// Kaspero, the inversion front end (front_end/kaspero.h).
#include "screen/program_start.h"
#include "front_end/kaspero.h"
#include "kit/qt/choose.h"

int main() {
    return program_start::run(prg::id::kaspero, [] {
        kit::choose_front_end();
        front_end::kaspero();
    });
}
