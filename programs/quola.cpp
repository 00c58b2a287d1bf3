// Quola, the 1-D loop-source modelling program (modelling/quola_app.h).
#include "screen/program_start.h"
#include "kit/qt/choose.h"
#include "modelling/quola_app.h"

int main() {
    return program_start::run(prg::id::quola, [] {
        kit::choose_front_end();
        quola_app::quola();
    });
}
