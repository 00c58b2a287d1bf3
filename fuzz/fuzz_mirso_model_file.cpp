// Mirso's model file: the kind told from the name and origin line, the
// records copied into its model arrays, the background model averaged from
// them and each record loaded as a start model.
#include "fuzz/harness.h"
#include "inloop_inversion/bkg_model.h"
#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/pyl_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace iv = inloop_inversion::ivx_data;
    fuzz_harness::fresh_state(prg::id::mirso);
    // The reader takes a path: each input goes to a file of this process.
    static fuzz_harness::input_file file("mirso_model.m1d");
    const std::string& input = file.write(data, size);
    fuzz_harness::run([&] {
        ivx_data::ivx_namelist_initialize();
        ivx_data::iSurveyType = 3;
        if (ivx_data::ivx_allocate_htrn(3) != 0) return;
        ivx_data::NTrn = 3;
        for (int32_t i = 0; i < 3; ++i) {
            auto& r = ivx_data::hTrn[static_cast<std::size_t>(i)];
            r.DSRX = r.DRXSTN = r.DTXSTN = 100.0 * (i + 1);
        }
        iv::md.reset();
        iv::md.size_to_soundings();
        if (iv::m1d_read(input) != 0) return;
        int32_t st = 0;
        if (iv::md.NS1D > 0) iv::ivx_m1d_avg_to_bkg_model(iv::md.NS1D, iv::md.hS1D, st);
        inloop_inversion::pyl_data::station station;
        for (const auto* arr : {&iv::md.hS1D, &iv::md.hCDI, &iv::md.hL1D})
            for (const auto& r : *arr) inloop_inversion::pyl_data::pyl_from_hm1d(station, r, st);
    });
    return 0;
}
