// AMIRA header lines: "/" lines as one keyword and value, other lines as
// keyword records; then the same text as a channel-time file and the loop
// derived from whatever vertices it gave.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "common/log_file.h"
#include "common/prg.h"
#include "data_files/amr_file.h"
#include "kit/kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ivx_data::control_file cf;  // what the reader fills
    prg::set(prg::id::kaspero);
    kit::script::reset();
    log_file::reset_for_test();
    amr_file::amr_initialize();
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t iLine = 0, e = 0;
    for (std::size_t pos = 0; pos < text.size() && iLine < 300;) {
        auto end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++iLine;
        if (!line.empty() && line[0] == '/') {
            const auto sep = line.find_first_of(":=");
            if (sep != std::string::npos && sep > 1)
                amr_file::amr_read_keyword_value(iLine, line.substr(1, sep - 1), line.substr(sep + 1), e, log_file::shown);
        } else if (line.find_first_of(":=") != std::string::npos) {
            amr_file::amr_read_keyword_record(iLine, line, e, log_file::shown);
        } else {
            double v = 0;
            std::string sfx;
            amr_file::amr_read_stn_fld(iLine, line, v, sfx, 2, e, log_file::shown);
        }
    }
    std::string path = "/tmp/fuzz_amr." + std::to_string(getpid()) + ".chn";
    std::ofstream(path, std::ios::binary) << text;
    amr_file::amr_read_chn(path, e, log_file::shown);
    std::remove(path.c_str());
    amr_file::amr_txv_to_txcenter(cf, e);
    return 0;
}
