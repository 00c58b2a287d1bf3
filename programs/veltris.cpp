// Veltris, the data review program (review_app/veltris.h).
#include "common/prg.h"
#include "kit/qt/choose.h"
#include "review_app/veltris.h"

int main() {
    prg::set(prg::id::veltris);
    kit::choose_front_end();
    review_app::veltris();
}
