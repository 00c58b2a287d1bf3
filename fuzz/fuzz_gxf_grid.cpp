// The GXF grid reader: the header alone, then the whole grid into a small
// array, whose cells outside the file's grid must stay blank.
#include <vector>

#include "common/missing_value.h"
#include "fuzz/harness.h"
#include "sections/gxf_file.h"
#include "sections/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz_harness::input_file file("grid.gxf");
    fuzz_harness::fresh_state(prg::id::pantero);
    sections::store S;
    const std::string& path = file.write(data, size);
    fuzz_harness::run([&] {
        float dx, dy, x0, y0;
        int32_t nx = 0, ny = 0, st = 0;
        gxf_file::gxf_get_grid_size(S, path, dx, dy, x0, y0, nx, ny, st);
        constexpr int32_t mx = 64, my = 32;
        std::vector<float> g(static_cast<std::size_t>(mx * my));
        gxf_file::gxf_get_grid(S, path, dx, dy, x0, y0, nx, ny, g, mx, my, st);
        if (st == 0 && (nx > mx || ny > my)) __builtin_trap();
        if (st == 0)
            for (int32_t j = ny; j < my; ++j)
                for (int32_t i = 0; i < mx; ++i)
                    if (g[static_cast<std::size_t>(j * mx + i)] != missing_value::FMISSING) __builtin_trap();
    });
    return 0;
}
