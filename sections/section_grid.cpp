#include "sections/section_grid.h"

#include <algorithm>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "sections/mod_data.h"
#include "sections/store.h"

namespace sections {

std::string two_decimals(double value) {
    return std::string(str_util::trim(fortran_format::write("(F0.2)", {value}).value_or("*")));
}

bool node_grid_out_of_order(const log_file::report_to& say) {
    using namespace mod_data;
    auto& mod_data = sections::S.mod_data;
    const auto report = [&](std::initializer_list<std::string> lines) { say({std::vector<std::string>(lines)}); };
    bool bError = false;
    for (int32_t i = 1; i < mod_data.NM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        if (!(mod_data.FSM[c - 1] < mod_data.FSM[c])) {
            report({"ERROR: model columns out of order near station " +
                    two_decimals(static_cast<double>(mod_data.FSM[c]) + mod_data.ISTNOFFSET)});
            bError = true;
        }
    }
    for (int32_t i = 0; i < mod_data.NM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        for (int32_t k = mod_data.IJBEG[c] + 1; k < mod_data.IJBEG[c] + mod_data.NYP[c]; ++k) {
            const float zu = mod_data.FZPM[static_cast<std::size_t>(k - 2)];
            if (!(mod_data.FZPM[static_cast<std::size_t>(k - 1)] < zu)) {
                report({"ERROR: model rows out of order near station " +
                            two_decimals(static_cast<double>(mod_data.FSM[c]) + mod_data.ISTNOFFSET) + " elevation " + two_decimals(zu),
                        "Z (elevation) should be increasing upward."});
                bError = true;
            }
        }
    }
    return bError;
}

void nodes_to_cells(bool bIP) {
    using namespace mod_data;
    auto& mod_data = sections::S.mod_data;
    mod_data.NPM = std::max(mod_data.NM - 1, 0);
    mod_data.NPXL = 0;
    std::vector<double> z, z2;
    std::vector<float> r, ip;
    for (int32_t i = 0; i < mod_data.NPM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        mod_data.FSPM[c] = (mod_data.FSM[c] + mod_data.FSM[c + 1]) / 2.0f;
        mod_data.FXPM[c] = (mod_data.FXM[c] + mod_data.FXM[c + 1]) / 2.0f;
        mod_data.FYPM[c] = (mod_data.FYM[c] + mod_data.FYM[c + 1]) / 2.0f;
        const int32_t n = mod_data.NYP[c];
        const int32_t n2 = mod_data.NYP[c + 1];
        const int32_t m = std::min(n, n2);
        const auto p0 = static_cast<std::size_t>(mod_data.IJBEG[c] - 1);
        const auto q0 = static_cast<std::size_t>(mod_data.IJBEG[c + 1] - 1);
        z.assign(mod_data.FZPM.begin() + static_cast<std::ptrdiff_t>(p0), mod_data.FZPM.begin() + static_cast<std::ptrdiff_t>(p0 + n));
        z2.assign(mod_data.FZPM.begin() + static_cast<std::ptrdiff_t>(q0), mod_data.FZPM.begin() + static_cast<std::ptrdiff_t>(q0 + m));
        r.assign(mod_data.FRPM.begin() + static_cast<std::ptrdiff_t>(p0), mod_data.FRPM.begin() + static_cast<std::ptrdiff_t>(p0 + n));
        ip.assign(mod_data.FPPM.begin() + static_cast<std::ptrdiff_t>(p0), mod_data.FPPM.begin() + static_cast<std::ptrdiff_t>(p0 + n));
        if (m >= 1) mod_data.FZPM[p0] = static_cast<float>((z[0] + z2[0]) / 2.0);
        for (int32_t k = 1; k < m; ++k) {
            const auto kk = static_cast<std::size_t>(k);
            mod_data.FZPM[p0 + kk] = static_cast<float>((z[kk - 1] + z[kk] + z2[kk - 1] + z2[kk]) / 4.0);
            mod_data.FRPM[p0 + kk] = r[kk - 1];
            if (bIP) mod_data.FPPM[p0 + kk] = ip[kk - 1];
        }
        mod_data.NYP[c] = m;
        mod_data.IJEND[c] = mod_data.IJBEG[c] + m - 1;
        mod_data.NPXL += m;
    }
}

}  // namespace sections
