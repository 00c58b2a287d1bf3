// The station-file reader (.stn), unattended, then lookups on what it read.
#include "fuzz/harness.h"
#include "review_plots/stn_file.h"

// Writes the input to one reused temporary file, reads it, checks the station count and line
// table, then calls two lookups on the stored stations.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz_harness::input_file file("stations.stn");
    fuzz_harness::fresh_state();
    std::string path = file.write(data, size);
    fuzz_harness::run([&] {
        namespace sf = review_plots::stn_file;
        // The stations live in the namespace and outlast a run, so they are cleared first.
        sf::reset();
        int32_t ierr = 0;
        sf::stn_read(path, 10.0, {90.0f, 0.0f, 0.0f}, 0, true, ierr);
        if (sf::NStn > sf::MStn && sf::NStn > 0) __builtin_trap();
        // Stations are numbered from 1, and a line's range may not leave 1 to NStn.
        for (int32_t L = 0; L < sf::NStnLine; ++L)
            if (sf::iStnBeg[static_cast<std::size_t>(L)] < 1 || sf::iStnEnd[static_cast<std::size_t>(L)] > sf::NStn)
                __builtin_trap();
        sf::xyz p{};
        sf::hpr a{};
        sf::qcode q{};
        sf::stn_get_dxyzfhpr(150.0, 10.0, p, a, q, ierr);
        double s = 0, l = 0;
        float d = 0;
        sf::stn_get_orbaxyz(1, 2, s, l, p, d, ierr);
    });
    return 0;
}
