// Pantero, the section program (sections/pantero.h).
#include "screen/program_start.h"
#include "kit/qt/choose.h"
#include "sections/pantero.h"

int main() {
    return program_start::run(prg::id::pantero, [] {
        sections::pantero(kit::choose_front_end());
    });
}
