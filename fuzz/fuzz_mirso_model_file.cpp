// Mirso's model file: the kind told from the name and origin line, the
// records copied into its model arrays, the background model averaged from
// them and each record loaded as a start model.
#include "fuzz/harness.h"
#include "inloop_inversion/bkg_model.h"
#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/pyl_data.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

const std::string& input_file() {
    static const std::string f =
        (std::filesystem::temp_directory_path() / ("fuzz_mirso_model_" + std::to_string(::getpid()) + ".m1d")).string();
    return f;
}

struct cleanup {
    ~cleanup() { std::remove(input_file().c_str()); }
} at_exit;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace iv = inloop_inversion::ivx_data;
    fuzz_harness::fresh_state(prg::id::mirso);
    {
        std::ofstream out(input_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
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
        if (iv::m1d_read(input_file()) != 0) return;
        int32_t st = 0;
        if (iv::md.NS1D > 0) iv::ivx_m1d_avg_to_bkg_model(iv::md.NS1D, iv::md.hS1D, st);
        for (const auto* arr : {&iv::md.hS1D, &iv::md.hCDI, &iv::md.hL1D})
            for (const auto& r : *arr) inloop_inversion::pyl_data::pyl_from_hm1d(r, st);
    });
    return 0;
}
