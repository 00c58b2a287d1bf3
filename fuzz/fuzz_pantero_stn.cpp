// Pantero's station file with station names.
#include "pantero_fuzz_setup.h"
#include "sections/stn_file.h"

// Reads the input as a station file, then looks up the name at 100.0; the input's size picks one
// of two read arguments.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string p = pantero_fuzz::prepare(data, size, "f.stn");
    fuzz_harness::run([&] {
        int32_t st = 0;
        sections::stn_file::stn_read(p, size % 3 == 0 ? 5.0f : -1.0e32f, st);
        std::string name;
        sections::stn_file::stn_get_sstnname(100.0f, name, st);
    });
    return 0;
}
