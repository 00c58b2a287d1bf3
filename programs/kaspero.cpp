// Kaspero, the inversion front end (front_end/kaspero.h).
#include "common/prg.h"
#include "front_end/kaspero.h"
#include "kit/qt/choose.h"

int main() {
    prg::set(prg::id::kaspero);
    kit::choose_front_end();
    front_end::kaspero();
}
