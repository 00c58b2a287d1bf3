// The formatter: the first line is a format, the rest a list of values (each
// line a value: an integer, a real, T/F, or 'text'), written with it; then
// the compact writers with the same format.
#include "common/fortran_format.h"
#include "common/str_util.h"
#include "fuzz/harness.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_harness::fresh_state();
    std::string_view in = fuzz_harness::text(data, size);
    const std::string_view fmt = fuzz_harness::first_line(in);
    std::vector<std::string> texts;
    std::vector<fortran_format::value> values;
    while (!in.empty() && values.size() < 64) {
        const std::string_view line = fuzz_harness::first_line(in);
        int64_t i = 0;
        double d = 0.0;
        if (!line.empty() && line[0] == '\'') {
            texts.emplace_back(line.substr(1));
        } else if (line == "T" || line == "F") {
            values.emplace_back(line == "T");
        } else if (str_util::read_item_i8(line, i)) {
            values.emplace_back(i);
        } else if (str_util::read_item_r8(line, d)) {
            values.emplace_back(d);
            values.emplace_back(static_cast<float>(d));
        }
    }
    for (const auto& t : texts) values.emplace_back(t);
    fuzz_harness::run([&] {
        (void)fortran_format::write(fmt, values);
        if (const auto f = fortran_format::format::parse(fmt)) (void)f->write(values);
        for (const auto& v : values) {
            if (v.kind() != fortran_format::value::type::real) continue;
            (void)str_util::str_write_r8(v.as_real(), fmt);
            (void)str_util::str_write_r4(static_cast<float>(v.as_real()), fmt);
        }
    });
    return 0;
}
