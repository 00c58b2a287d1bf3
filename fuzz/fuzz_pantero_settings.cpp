// Pantero's settings records written back into a .mde file of the input's
// bytes, and the same bytes as its configuration file.
#include "pantero_fuzz_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    sections::store S;
    std::string p = pantero_fuzz::prepare(S, data, size, "f.mde");
    pantero_fuzz::prepare(S, data, size, "pantero.cfg");
    fuzz_harness::run([&] {
        int32_t st = 0;
        sections::mde_file::cfg_read(S, st);
        kit::script::box(kit::answer_ok);
        sections::mde_file::mde_update(S, p, st);
    });
    return 0;
}
