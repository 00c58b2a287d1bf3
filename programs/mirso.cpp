// Mirso, the in-loop inversion program (inloop_inversion/mirso.h).
#include "common/prg.h"
#include "inloop_inversion/mirso.h"
#include "kit/qt/choose.h"

int main() {
    prg::set(prg::id::mirso);
    kit::choose_front_end();
    inloop_inversion::mirso();
}
