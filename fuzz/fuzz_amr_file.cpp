// AMIRA data files: the one reader of their logical records, then the front
// end's count and read of the first survey line.
#include <algorithm>

#include "data_files/amr_file.h"
#include "fuzz/harness.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ivx_data::control_file cf;  // what the reader fills
    static fuzz_harness::input_file file("data.tem");
    const std::string path = file.write(data, size);
    fuzz_harness::fresh_state(prg::id::kaspero);
    int32_t e = 0;
    mdp_data::mdp_initialize(e);
    tmp_data::first_pass fp;
    amr_file::reset();
    fuzz_harness::run([&] {
        if (amr_file::amr_count(cf, fp, path, log_file::shown) != 0 || fp.NLineList < 1) return;
        const auto& c = fp.hLineList[0].nhtrn;
        if (ivx_data::ivx_allocate_htrn(cf, std::max({1, c[0], c[1], c[2]})) != 0) return;
        if (amr_file::amr_read(cf, fp, path, fp.CLineList[0], log_file::shown) == 0 && cf.NTrn < 1) __builtin_trap();
    });
    return 0;
}
