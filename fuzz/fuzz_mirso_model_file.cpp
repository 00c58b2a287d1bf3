// Mirso's model file: the kind told from the name and origin line, the
// records copied into its model arrays, the background model averaged from
// them and each record loaded as a start model.
#include "fuzz/harness.h"
#include "inloop_inversion/bkg_model.h"
#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/pyl_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ivx_data::control_file cf;  // the soundings the models belong to
    inloop_inversion::ivx_data::models md;
    namespace iv = inloop_inversion::ivx_data;
    fuzz_harness::fresh_state(prg::id::mirso);
    // The reader takes a path: each input goes to a file of this process.
    static fuzz_harness::input_file file("mirso_model.m1d");
    const std::string& input = file.write(data, size);
    fuzz_harness::run([&] {
        ivx_data::ivx_namelist_initialize(cf);
        cf.iSurveyType = 3;
        if (ivx_data::ivx_allocate_htrn(cf, 3) != 0) return;
        cf.NTrn = 3;
        for (int32_t i = 0; i < 3; ++i) {
            auto& r = cf.hTrn[static_cast<std::size_t>(i)];
            r.DSRX = r.DRXSTN = r.DTXSTN = 100.0 * (i + 1);
        }
        md.reset();
        md.size_to_soundings(cf);
        if (iv::m1d_read(cf, md, input) != 0) return;
        int32_t st = 0;
        if (md.NS1D > 0) iv::ivx_m1d_avg_to_bkg_model(cf, md.NS1D, md.hS1D, st);
        inloop_inversion::pyl_data::station station;
        for (const auto* arr : {&md.hS1D, &md.hCDI, &md.hL1D})
            for (const auto& r : *arr) inloop_inversion::pyl_data::pyl_from_hm1d(cf, station, r, st);
    });
    return 0;
}
