// Pantero, the section program (sections/pantero.h).
#include "common/prg.h"
#include "kit/qt/choose.h"
#include "sections/pantero.h"
#include "sections/unattended.h"

int main() {
    prg::set(prg::id::pantero);
    sections::note_interactive_front_end(kit::choose_front_end());
    sections::pantero();
}
