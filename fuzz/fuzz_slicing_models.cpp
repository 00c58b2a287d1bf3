// Lumdra's model readers (.m1d, .ipm with its .ipd, .mtm with its .mtd, CSV)
// through the whole reading: count pass, store sizing, read pass, depths and
// logarithms. The input's first line names the kind (m1d, ipm, mtm, csv);
// the rest is the model file, up to a line "====" after which the data file
// (.ipd or .mtd) follows.
#include "fuzz/harness.h"
#include "slicing/readers.h"
#include "slicing/zmap_data.h"

#include <cstdio>
#include <string>

namespace {

// The model file and its data file share a base name: one temporary file per
// extension, each removed when the process ends (every one owns its name).
fuzz_harness::input_file& file_of(const std::string& ext) {
    static fuzz_harness::input_file m1d("slicing.m1d"), ipm("slicing.ipm"), ipd("slicing.ipd"), mtm("slicing.mtm"),
        mtd("slicing.mtd"), csv("slicing.csv");
    if (ext == ".ipm") return ipm;
    if (ext == ".ipd") return ipd;
    if (ext == ".mtm") return mtm;
    if (ext == ".mtd") return mtd;
    if (ext == ".csv") return csv;
    return m1d;
}

void put(const std::string& ext, std::string_view text) {
    file_of(ext).write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_harness::fresh_state(prg::id::lumdra);
    slicing::zmap_data::store Z;
    std::string_view rest = fuzz_harness::text(data, size);
    const std::string kind(fuzz_harness::first_line(rest));
    std::string ext = ".m1d", sibling;
    if (kind == "ipm") ext = ".ipm", sibling = ".ipd";
    if (kind == "mtm") ext = ".mtm", sibling = ".mtd";
    if (kind == "csv") ext = ".csv";
    const auto sep = rest.find("\n====\n");
    put(ext, rest.substr(0, sep));
    if (!sibling.empty()) {
        if (sep == std::string_view::npos)
            std::remove(file_of(sibling).path().c_str());
        else
            put(sibling, rest.substr(sep + 6));
    }
    fuzz_harness::run([&] {
        int32_t ist = 0;
        slicing::zmap_data_read(Z, 1, {file_of(ext).path()}, ist);
    });
    return 0;
}
