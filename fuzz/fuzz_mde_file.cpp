// Survey information files (.mde): the one reader under every program's
// layout, then each program's use of the records (the front end's survey
// settings, the review program's survey records and its update of the old
// text, the section program's settings and the metadata they pass on).
#include <cmath>

#include "common/text_encoding.h"
#include "data_files/mde_file.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"
#include "pantero_fuzz_setup.h"
#include "review_app/mde_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ivx_data::control_file cf;  // what the reader fills
    // Text of no encoding the readers take (NUL bytes throughout) is refused.
    const bool refused = !text_encoding::readable(text_encoding::of_bytes(fuzz_harness::text(data, size)));
    static fuzz_harness::input_file file("survey.mde");
    int32_t e = 0;
    for (prg::id program : {prg::id::kaspero, prg::id::veltris}) {
        fuzz_harness::fresh_state(program);
        mdp_data::mdp_initialize(e);
        tmp_data::first_pass fp;
        std::string path = file.write(data, size);
        fuzz_harness::run([&] {
            const int32_t st = program == prg::id::kaspero ? mde_file::mde_read(cf, fp, path, log_file::shown)
                                                             : review_app::mde_file::mde_read(path);
            if (st != 0 && refused != (st == 3)) __builtin_trap();  // the file is there: read, or refused
            if (std::fabs(mdp_data::MdStn.dStnVkrInc) < 1.0E-6) __builtin_trap();
        });
    }
    // The review program's update keeps what it does not replace of the old text.
    fuzz_harness::run([&] {
        const std::string text(fuzz_harness::text(data, size));
        (void)review_app::mde_file::mde_updated_text(text, {"Job.Name", "Stn.Left"}, {"J", "1"});
    });
    sections::store S;
    std::string p = pantero_fuzz::prepare(S, data, size, "f.mde");
    mdp_data::mdp_initialize(e);
    fuzz_harness::run([&] {
        if ((sections::mde_file::mde_read(S, p) != 0) != refused) __builtin_trap();
    });
    return 0;
}
