// The review program's own readers: the input as an .avg file, and as the
// old text of an .mde update.
#include "fuzz/harness.h"
#include "metadata/mdp_data.h"
#include "review_app/avg_file.h"
#include "review_app/mde_file.h"
#include "review_app/review_prep.h"
#include "review_plots/tmd_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_harness::fresh_state(prg::id::veltris);
    static fuzz_harness::input_file avg("review.avg");
    int32_t st = 0;
    fuzz_harness::run([&] {
        tmd_data::tmd_initialize(st);
        mdp_data::mdp_initialize(st);
        review_app::avg_file::reset();
        review_app::avg_file::avg_read(avg.write(data, size), st);
        review_app::get_twwidth();
        review_app::sort_tem_data(st);
        if (tmd_data::NTrn > 0) review_app::dbdt_2_b(st);
    });
    fuzz_harness::run([&] {
        const std::string text(fuzz_harness::text(data, size));
        (void)review_app::mde_file::mde_updated_text(text, {"Job.Name", "Stn.Left"}, {"J", "1"});
    });
    tmd_data::NTrn = 0;
    return 0;
}
