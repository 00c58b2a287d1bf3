// Averaged (.avg) and AMIRA files:
// the input is written to a scratch file and read by each reader. Boxes take
// their default answer in the headless kit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "data_files/amr_file.h"
#include "data_files/avg_file.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"

// Puts the input in a scratch file and runs two passes over it, first as averaged data, then as
// AMIRA data. Each count pass leaves its line list in tmp_data. The first line's counts size the
// sounding array, and only then is that line read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prg::set(prg::id::kaspero);
    kit::script::reset();
    log_file::reset_for_test();
    int32_t e = 0;
    mdp_data::mdp_initialize(e);
    tmp_data::reset();
    const std::string path = "/tmp/fuzz_data_files." + std::to_string(getpid());
    // The stream is a temporary, closed at the end of this statement, so the readers see the whole
    // file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                static_cast<std::streamsize>(size));
    avg_file::avg_count(path, e);
    if (e == 0 && tmp_data::NLineList > 0) {
        const auto& c = tmp_data::hLineList[0].nhtrn;
        // The 1 keeps the size positive: counts 0, 0, 0 ask for 1 record, and 4, 0, 7 ask for 7.
        if (ivx_data::ivx_allocate_htrn(std::max({1, c[0], c[1], c[2]})) == 0)
            avg_file::avg_read(path, tmp_data::CLineList[0], e);
    }
    amr_file::amr_count(path, e);
    if (e == 0 && tmp_data::NLineList > 0) {
        const auto& c = tmp_data::hLineList[0].nhtrn;
        if (ivx_data::ivx_allocate_htrn(std::max({1, c[0], c[1], c[2]})) == 0)
            amr_file::amr_read(path, tmp_data::CLineList[0], e);
    }
    std::remove(path.c_str());
    return 0;
}
