// Lumdra's model readers (.m1d, .ipm with its .ipd, .mtm with its .mtd, CSV)
// through the whole reading: count pass, store sizing, read pass, depths and
// logarithms. The input's first line names the kind (m1d, ipm, mtm, csv);
// the rest is the model file, up to a line "====" after which the data file
// (.ipd or .mtd) follows.
#include "fuzz/harness.h"
#include "slicing/readers.h"
#include "slicing/zmap_data.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

std::string stem() {
    static const std::string s =
        (std::filesystem::temp_directory_path() / ("fuzz_slicing_" + std::to_string(::getpid()))).string();
    return s;
}

void put(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

struct cleanup {
    ~cleanup() {
        for (const char* e : {".m1d", ".ipm", ".ipd", ".mtm", ".mtd", ".csv"}) std::remove((stem() + e).c_str());
    }
} at_exit;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_harness::fresh_state(prg::id::lumdra);
    slicing::zmap_data::reset();
    slicing::reset_readers();
    std::string_view rest = fuzz_harness::text(data, size);
    const std::string kind(fuzz_harness::first_line(rest));
    std::string ext = ".m1d", sibling;
    if (kind == "ipm") ext = ".ipm", sibling = ".ipd";
    if (kind == "mtm") ext = ".mtm", sibling = ".mtd";
    if (kind == "csv") ext = ".csv";
    const auto sep = rest.find("\n====\n");
    put(stem() + ext, rest.substr(0, sep));
    if (!sibling.empty()) {
        if (sep == std::string_view::npos)
            std::remove((stem() + sibling).c_str());
        else
            put(stem() + sibling, rest.substr(sep + 6));
    }
    fuzz_harness::run([&] {
        int32_t ist = 0;
        slicing::zmap_data_read(1, {stem() + ext}, ist);
    });
    return 0;
}
