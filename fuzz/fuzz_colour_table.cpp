// The colour-fill table reader (cftable.clr), then a sweep of colours.
#include "fuzz/harness.h"
#include "review_plots/cft_data.h"

// Feeds the input to the reader as a table file and traps unless the entry count ends in 1..MCFT,
// whatever the file held.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz_harness::input_file file("table.clr");
    fuzz_harness::fresh_state();
    const std::string& path = file.write(data, size);
    fuzz_harness::run([&] {
        cft_data::data table;
        cft_data::cft_initialize(table, path, log_file::shown);
        if (const int32_t n = table.NCFT; n < 1 || n > cft_data::MCFT) __builtin_trap();
        // Steps of 7.5 are exact in float, so 17 lookups run and 110 is included.
        for (float p = -10.0f; p <= 110.0f; p += 7.5f) {
            int32_t r = 0, g = 0, b = 0;
            cft_data::cft_get(table, p, r, g, b);
            if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) __builtin_trap();
        }
    });
    return 0;
}
