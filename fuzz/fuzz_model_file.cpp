// The model-file reader (.m1d) over three sounding records, then the writer.
#include "fuzz/harness.h"
#include "inversion_files/ivx_data.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// m1d_read takes a path: each input goes to a file of this process.
const std::string& input_file() {
    static const std::string f =
        (std::filesystem::temp_directory_path() / ("fuzz_model_file_" + std::to_string(::getpid()) + ".m1d")).string();
    return f;
}

struct cleanup {
    ~cleanup() { std::remove(input_file().c_str()); }
} at_exit;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_harness::fresh_state(prg::id::braxenol);
    {
        std::ofstream out(input_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz_harness::run([&] {
        ivx_data::ivx_namelist_initialize();
        ivx_data::iSurveyType = 2;
        if (ivx_data::ivx_allocate_htrn(3) != 0) return;
        ivx_data::NTrn = 3;
        for (int32_t i = 0; i < 3; ++i) {
            auto& r = ivx_data::hTrn[static_cast<std::size_t>(i)];
            r.DSRX = r.DRXSTN = 100.0 * (i + 1);
            r.DTXSTN = r.DRXSTN;
            r.DXRX = r.DYRX = r.DZRX = 0.0;
        }
        ivx_data::m1d_read(input_file());
        std::ostringstream out;
        ivx_data::m1d_write(input_file() + ".out");
        std::remove((input_file() + ".out").c_str());
    });
    return 0;
}
