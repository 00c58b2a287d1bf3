// Raw data files (.q): the one reader, then the front end's count and read of
// the first block and the review program's read of every block (each
// confirmed as found).
#include <algorithm>

#include "data_files/q_file.h"
#include "fuzz/harness.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"
#include "review_app/q_file.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ivx_data::control_file cf;  // what the reader fills
    static fuzz_harness::input_file file("raw.q");
    int32_t e = 0;
    fuzz_harness::fresh_state(prg::id::kaspero);
    mdp_data::mdp_initialize(e);
    tmp_data::first_pass fp;
    q_file::reset();
    const std::string path = file.write(data, size);
    fuzz_harness::run([&] {
        if (q_file::q_count(fp, path, log_file::shown) != 0) return;
        if (ivx_data::ivx_allocate_htrn(cf, std::max(1, fp.hLineList[0].nhtrn[2])) != 0) return;
        if (q_file::q_read(cf, fp, path, log_file::shown) == 0 && cf.NTrn < 1) __builtin_trap();
    });
    fuzz_harness::fresh_state(prg::id::veltris);
    mdp_data::mdp_initialize(e);
    fuzz_harness::run([&] {
        tmd_data::tmd_initialize(e);
        e = review_app::q_file::q_read(path);
        if (review_plots::store().tmd_data.NTrn > static_cast<int32_t>(review_plots::store().tmd_data.hTrn.size())) __builtin_trap();
    });
    review_plots::store().tmd_data.NTrn = 0;
    return 0;
}
