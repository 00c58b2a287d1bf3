// Pantero, the section program (sections/pantero.h).
#include "screen/program_start.h"
#include "kit/qt/choose.h"
#include "sections/pantero.h"
#include "sections/unattended.h"

int main() {
    return program_start::run(prg::id::pantero, [] {
        sections::note_interactive_front_end(kit::choose_front_end());
        sections::pantero();
    });
}
