// The .ipm mesh reader, the .ipd extent (the same bytes) and the .dsk namelist.
#include "pantero_fuzz_setup.h"
#include "sections/ipm_file.h"

// Drives three readers in one guarded run, so a reader that ends the program also skips the ones
// after it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    sections::store S;
    const std::string p = pantero_fuzz::prepare(S, data, size, "f.ipm");
    pantero_fuzz::prepare(S, data, size, "f.ipd");
    pantero_fuzz::prepare(S, data, size, "f.dsk");
    fuzz_harness::run([&] {
        int32_t st = 0;
        float lo = 0, hi = 0;
        sections::ipm_file::ipd_extent(p, lo, hi, st, log_file::shown);
        // Limits from the extent reader are used only if it succeeded; the read after this one
        // takes fixed wide limits either way.
        if (st == 0) sections::ipm_file::ipm_read(S, p, lo, hi, st, log_file::shown);
        sections::ipm_file::ipm_read(S, p, -1.0e30f, 1.0e30f, st, log_file::shown);
        std::string unit;
        sections::ipm_file::get_dsk_nmlst(S, p, size % 2 == 0, unit);
    });
    return 0;
}
