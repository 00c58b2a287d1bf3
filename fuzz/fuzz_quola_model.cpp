// Quola's model-file reader (&QUOLA) and its checks, then the writer of the
// model it left in memory.
#include "fuzz/harness.h"
#include "modelling/quola_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_harness::fresh_state(prg::id::quola);
    // The reader takes a path: each input goes to a file of this process.
    static fuzz_harness::input_file file("quola_model.in");
    const std::string& input = file.write(data, size);
    fuzz_harness::run([&] {
        int32_t status = 0;
        m1d_data::model md;
        quola_model::read_quola_model(input, md, status, log_file::shown);
        std::string path = input;
        quola_model::putquolamodel(md, path, status);
    });
    return 0;
}
