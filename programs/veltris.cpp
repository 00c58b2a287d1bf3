// Veltris, the data review program (review_app/veltris.h).
#include "screen/program_start.h"
#include "kit/qt/choose.h"
#include "review_app/veltris.h"

int main() {
    return program_start::run(prg::id::veltris, [] {
        kit::choose_front_end();
        review_app::veltris();
    });
}
