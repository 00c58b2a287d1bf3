// Averaged data files (.avg): the one reader, then the front end's count and
// read of the first survey line and the review program's read into its
// store (with the steps that follow it) and its count.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "data_files/avg_file.h"
#include "fuzz/harness.h"
#include "inversion_files/ivx_data.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"
#include "review_app/avg_file.h"
#include "review_app/review_prep.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ivx_data::control_file cf;  // what the reader fills
    static fuzz_harness::input_file file("data.avg");
    const std::string path = file.write(data, size);
    int32_t st = 0;

    fuzz_harness::fresh_state(prg::id::kaspero);
    mdp_data::mdp_initialize(st);
    tmp_data::first_pass fp;
    avg_file::reset();
    fuzz_harness::run([&] {
        if (avg_file::avg_count(fp, path, log_file::shown) != 0 || fp.NLineList < 1) return;
        const auto& c = fp.hLineList[0].nhtrn;
        if (ivx_data::ivx_allocate_htrn(cf, std::max({1, c[0], c[1], c[2]})) != 0) return;
        if (avg_file::avg_read(cf, fp, path, fp.CLineList[0], log_file::shown) == 0 && cf.NTrn < 1) __builtin_trap();
        if (cf.NTrn > cf.MTrn) __builtin_trap();
    });

    fuzz_harness::fresh_state(prg::id::veltris);
    fuzz_harness::run([&] {
        tmd_data::tmd_initialize(st);
        mdp_data::mdp_initialize(st);
        if (review_app::avg_file::avg_read(path, log_file::shown) != 0) return;
        review_app::get_twwidth();
        review_app::sort_tem_data(st);
        if (review_plots::store().tmd_data.NTrn > 0) review_app::dbdt_2_b(st);
    });
    fuzz_harness::run([&] {
        std::vector<std::string> keys(4), names(4);
        std::vector<int32_t> counts(4);
        int32_t nline = 0;
        // Whether anything was counted is no matter here: the count must not fail otherwise.
        (void)review_app::avg_file::avg_count_tem(path, nline, keys, names, counts);
    });
    review_plots::store().tmd_data.NTrn = 0;
    return 0;
}
