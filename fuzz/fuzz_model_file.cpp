// The model-file reader (.m1d) over three sounding records, then the writer.
#include "fuzz/harness.h"
#include "inversion_files/ivx_data.h"
#include "inversion_files/m1d_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ivx_data::control_file cf;  // what the reader fills
    fuzz_harness::fresh_state(prg::id::braxenol);
    // The reader takes a path: each input goes to a file of this process.
    static fuzz_harness::input_file file("model_file.m1d");
    const std::string& input = file.write(data, size);
    fuzz_harness::run([&] {
        ivx_data::ivx_namelist_initialize(cf);
        cf.iSurveyType = 2;
        if (ivx_data::ivx_allocate_htrn(cf, 3) != 0) return;
        cf.NTrn = 3;
        for (int32_t i = 0; i < 3; ++i) {
            auto& r = cf.hTrn[static_cast<std::size_t>(i)];
            r.DSRX = r.DRXSTN = 100.0 * (i + 1);
            r.DTXSTN = r.DRXSTN;
            r.DXRX = r.DYRX = r.DZRX = 0.0;
        }
        // The harness looks for crashes and hangs; any status will do.
        (void)ivx_data::m1d_read(cf, input, log_file::shown);
        (void)ivx_data::m1d_write(cf, input + ".out", log_file::shown);
        std::remove((input + ".out").c_str());
    });
    return 0;
}
