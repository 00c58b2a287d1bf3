// Quola's model-file reader (&QUOLA) and its checks, then the writer of the
// model it left in memory.
#include "fuzz/harness.h"
#include "modelling/quola_model.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

const std::string& input_file() {
    static const std::string f =
        (std::filesystem::temp_directory_path() / ("fuzz_quola_model_" + std::to_string(::getpid()) + ".in")).string();
    return f;
}

struct cleanup {
    ~cleanup() { std::remove(input_file().c_str()); }
} at_exit;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_harness::fresh_state(prg::id::quola);
    {
        std::ofstream out(input_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fuzz_harness::run([] {
        int32_t status = 0;
        quola_model::read_quola_model(input_file(), status);
        std::string path = input_file();
        quola_model::putquolamodel(path, status);
    });
    return 0;
}
