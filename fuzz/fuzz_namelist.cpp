// The namelist parser, with a group of every item type and both syntaxes,
// then the quoting of what was read.
#include "common/namelist.h"
#include "fuzz/harness.h"

#include <array>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_harness::fresh_state();
    std::string_view in = fuzz_harness::text(data, size);
    // The first byte chooses the syntax options.
    namelist::syntax opts;
    if (!in.empty()) {
        const auto b = static_cast<unsigned char>(in[0]);
        opts.bRepeat = (b & 1) != 0;
        opts.bNull = (b & 2) != 0;
        opts.bBareText = (b & 4) != 0;
        in.remove_prefix(1);
    }
    int32_t i = 0, nRead = 0;
    std::array<float, 8> f{};
    double d = 0.0;
    std::array<std::string, 4> s;
    bool b = false;
    std::array<int32_t, 3> ia{};
    const std::vector<namelist::item> items{
        {"I", &i},
        {"F", f.data(), 8, 0, true, &nRead},
        {"D", &d},
        {"S", s.data(), 4, 16},
        {"T", &s[3], 1, 0, false},
        {"B", &b},
        {"IA", ia.data(), 3},
    };
    std::istringstream stream{std::string(in)};
    fuzz_harness::run([&] {
        const namelist::outcome o = namelist::read_group(stream, "GRP", items, opts);
        (void)o;
        for (const auto& t : s) (void)namelist::quote(t, '\'');
        (void)namelist::quote(in, '"');
    });
    return 0;
}
