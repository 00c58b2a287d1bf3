// The SEG-Y readers: trace positions of another file (then projected onto a
// two-station line and written to CSV) and the header listing. Whatever the
// bytes, the table holds exactly NSGY entries.
#include "fuzz/pantero_fuzz_setup.h"
#include "sections/mod_data.h"
#include "sections/sgy_file.h"
#include "sections/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sections::store S;
    const std::string path = pantero_fuzz::prepare(S, data, size, "in.sgy");
    fuzz_harness::run([&] {
        auto& mod_data = S.mod_data;
        mod_data.NM = 2;
        mod_data.FSM = {100.0f, 200.0f};
        mod_data.FXM = {0.0f, 100.0f};
        mod_data.FYM = {0.0f, 0.0f};
        mod_data.FHM = {0.0f, 100.0f};
        int32_t st = 0;
        segy_file::segy_read_tracexy(S, path, st);
        const auto n = static_cast<std::size_t>(S.segy_file.NSGY);
        if (S.segy_file.FXSGY.size() != n || S.segy_file.FSSGY.size() != n) __builtin_trap();
        segy_file::segy_project_tracexy(S, st);
        segy_file::segy_tracexy_csv(S, (pantero_fuzz::folder() / "inXY.csv").string(), st);
        segy_file::segy_read0(S, path, st);
    });
    return 0;
}
