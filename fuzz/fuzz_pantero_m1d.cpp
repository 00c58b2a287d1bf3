// The layered-model table reader and the loading and tidying that follow it.
#include "pantero_fuzz_setup.h"
#include "sections/pantero.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    sections::store S;
    const std::string p = pantero_fuzz::prepare(S, data, size, "f.m1d");
    fuzz_harness::run([&] {
        int32_t st = 0;
        sections::get_model_data(S, p, st, log_file::shown, log_file::shown);
        if (st == 0) {
            sections::check_plot_data(S, st);
            sections::csv_export(S, p, st);
        }
    });
    return 0;
}
