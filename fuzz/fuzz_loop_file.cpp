// The transmitter-loop reader (.txw), its areas and rectangles.
#include "fuzz/harness.h"
#include "review_plots/txw_file.h"

// Loads the input as a loop file, then asks for the length and index of each loop that was read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz_harness::input_file file("loops.txw");
    fuzz_harness::fresh_state();
    std::string path = file.write(data, size);
    fuzz_harness::run([&] {
        txw_file::data loops;
        int32_t ierr = 0;
        txw_file::txw_read(loops, path, true, ierr, log_file::shown);
        for (int32_t j = 0; j < loops.NTxw; ++j) {
            const txw_file::Txw& loop = loops.hTxw[static_cast<std::size_t>(j)];
            std::array<float, 2> len{};
            txw_file::txw_get_length(loops, loop, 30.0f, len, ierr, log_file::shown);
            int32_t i = 0;
            txw_file::txw_get_itxw(loops, loop.dTxStn, i, ierr);
            // The index is one-based: the loop at j = 0 must come back as 1. This relies on the
            // loops having distinct dTxStn values.
            if (i != j + 1) __builtin_trap();
        }
    });
    return 0;
}
