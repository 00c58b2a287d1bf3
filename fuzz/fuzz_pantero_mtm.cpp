// The .mtm grid reader with its VINDO header and the .mtd station list.
#include "pantero_fuzz_setup.h"
#include "sections/mtm_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    sections::store S;
    const std::string p = pantero_fuzz::prepare(S, data, size, "f.mtm");
    fuzz_harness::run([&] {
        int32_t st = 0;
        sections::mtm_file::mtm_read(S, p, st, log_file::shown);
        sections::mtm_file::get_mtm_nmlst(S, p, 0, 0, 100, 0);
        sections::mtm_file::mtd_stns(S, p, st, log_file::shown);
    });
    return 0;
}
