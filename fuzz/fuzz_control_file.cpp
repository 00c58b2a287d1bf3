// The control-file reader (namelist block, then data block) as Braxenol
// reads it, then the writer on what was read.
#include "fuzz/harness.h"
#include "inversion_files/ivx_data.h"
#include "inversion_files/files_shared.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ivx_data::control_file cf;  // what the reader fills
    fuzz_harness::fresh_state(prg::id::braxenol);
    std::istringstream in{std::string(fuzz_harness::text(data, size))};
    fuzz_harness::run([&] {
        ivx_data::ivx_namelist_initialize(cf);
        cf.NTrn = 0;
        if (ivx_data::ivx_namelist_read(cf, in, "fuzz.ivx", log_file::shown) != 0) return;
        ivx_data::ivx_data_read(cf, in, "fuzz.ivx", log_file::shown);
        std::ostringstream out;
        ivx_data::ivx_namelist_write(cf, out);
        ivx_data::files::write_data_block(out, cf, false);
        ivx_data::files::write_data_block(out, cf, true);
    });
    return 0;
}
