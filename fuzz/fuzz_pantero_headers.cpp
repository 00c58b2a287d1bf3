// The namelist headers beside a layered model: KASPERO (.ivx) and MORVEX (.mvx).
#include "pantero_fuzz_setup.h"
#include "sections/m1d_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    sections::store S;
    const std::string p = pantero_fuzz::prepare(S, data, size, "f.ivx");
    pantero_fuzz::prepare(S, data, size, "f.mvx");
    fuzz_harness::run([&] {
        sections::m1d_file::get_ivx_nmlst(S, p);
        sections::m1d_file::get_mvx_nmlst(S, p, 0, 0, 0, 0);
    });
    return 0;
}
