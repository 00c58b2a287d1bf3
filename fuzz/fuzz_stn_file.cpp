// Station location files (.stn): the one reader under every program's
// layout, then each program's own use of the rows (the front end's points,
// the review program's station store and its lookups, the section
// program's station names), unattended.
#include <variant>
#include <vector>

#include "common/missing_value.h"
#include "data_files/stn_file.h"
#include "pantero_fuzz_setup.h"
#include "review_plots/stn_file.h"
#include "sections/stn_file.h"
#include "sections/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sections::store S;
    // Kaspero: sorted distinct points, azimuth and scale.
    fuzz_harness::fresh_state(prg::id::kaspero);
    static fuzz_harness::input_file file("stations.stn");
    std::string path = file.write(data, size);
    fuzz_harness::run([&] {
        int32_t n = 0;
        std::vector<double> s, x, y, z;
        float azm = 0, scale = 0;
        if (stn_file::stn_read(path, n, s, x, y, z, azm, scale, log_file::shown) == 0 && n < 1) __builtin_trap();
        if (static_cast<std::size_t>(n) != s.size()) __builtin_trap();
        for (std::size_t i = 1; i < s.size(); ++i)
            if (!(s[i - 1] < s[i])) __builtin_trap();
    });

    // Veltris: the station store with its line table and lookups.
    fuzz_harness::fresh_state(prg::id::veltris);
    path = file.write(data, size);
    fuzz_harness::run([&] {
        namespace sf = review_plots::stn_file;
        sf::data S;
        const cft_data::data colours;
        int32_t ierr = sf::stn_read(S, colours, path, 10.0, {90.0f, 0.0f, 0.0f}, 0, true, log_file::shown);
        if (S.NStn > S.MStn && S.NStn > 0) __builtin_trap();
        for (int32_t L = 0; L < S.NStnLine; ++L)
            if (S.iStnBeg[static_cast<std::size_t>(L)] < 1 || S.iStnEnd[static_cast<std::size_t>(L)] > S.NStn)
                __builtin_trap();
        sf::xyz p{};
        sf::hpr a{};
        sf::qcode q{};
        sf::stn_get_dxyzfhpr(S, 150.0, 10.0, p, a, q, ierr);
        double s = 0, l = 0;
        float d = 0;
        sf::stn_get_orbaxyz(S, 1, 2, s, l, p, d, ierr, log_file::shown);
    });

    // Pantero: station names of one line or of all.
    const std::string p = pantero_fuzz::prepare(S, data, size, "f.stn");
    fuzz_harness::run([&] {
        std::string name = p;
        if (sections::stn_file::stn_read(S, name, size % 3 == 0 ? 5.0f : missing_value::FMISSING) == 0 &&
            S.stn_file.NSTN < 1)
            __builtin_trap();
        int32_t st = 0;
        sections::stn_file::stn_get_sstnname(S, 100.0f, name, st);
    });
    return 0;
}
