#include "sections/section_grid.h"

#include <algorithm>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "sections/mod_data.h"

namespace sections {

std::string two_decimals(double value) {
    return std::string(str_util::trim(fortran_format::write("(F0.2)", {value}).value_or("*")));
}

bool node_grid_out_of_order() {
    using namespace mod_data;
    const auto report = [](std::initializer_list<std::string> lines) {
        int32_t n = 0;
        for (const auto& l : lines) log_file::sError[static_cast<std::size_t>(n++)] = str_util::cut(l, 128);
        log_file::logerr(n);
    };
    bool bError = false;
    for (int32_t i = 1; i < NM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        if (!(FSM[c - 1] < FSM[c])) {
            report({"ERROR: model columns out of order near station " +
                    two_decimals(static_cast<double>(FSM[c]) + ISTNOFFSET)});
            bError = true;
        }
    }
    for (int32_t i = 0; i < NM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        for (int32_t k = IJBEG[c] + 1; k < IJBEG[c] + NYP[c]; ++k) {
            const float zu = FZPM[static_cast<std::size_t>(k - 2)];
            if (!(FZPM[static_cast<std::size_t>(k - 1)] < zu)) {
                report({"ERROR: model rows out of order near station " +
                            two_decimals(static_cast<double>(FSM[c]) + ISTNOFFSET) + " elevation " + two_decimals(zu),
                        "Z (elevation) should be increasing upward."});
                bError = true;
            }
        }
    }
    return bError;
}

void nodes_to_cells(bool bIP) {
    using namespace mod_data;
    NPM = std::max(NM - 1, 0);
    NPXL = 0;
    std::vector<double> z, z2;
    std::vector<float> r, ip;
    for (int32_t i = 0; i < NPM; ++i) {
        const auto c = static_cast<std::size_t>(i);
        FSPM[c] = (FSM[c] + FSM[c + 1]) / 2.0f;
        FXPM[c] = (FXM[c] + FXM[c + 1]) / 2.0f;
        FYPM[c] = (FYM[c] + FYM[c + 1]) / 2.0f;
        const int32_t n = NYP[c];
        const int32_t n2 = NYP[c + 1];
        const int32_t m = std::min(n, n2);
        const auto p0 = static_cast<std::size_t>(IJBEG[c] - 1);
        const auto q0 = static_cast<std::size_t>(IJBEG[c + 1] - 1);
        z.assign(FZPM.begin() + static_cast<std::ptrdiff_t>(p0), FZPM.begin() + static_cast<std::ptrdiff_t>(p0 + n));
        z2.assign(FZPM.begin() + static_cast<std::ptrdiff_t>(q0), FZPM.begin() + static_cast<std::ptrdiff_t>(q0 + m));
        r.assign(FRPM.begin() + static_cast<std::ptrdiff_t>(p0), FRPM.begin() + static_cast<std::ptrdiff_t>(p0 + n));
        ip.assign(FPPM.begin() + static_cast<std::ptrdiff_t>(p0), FPPM.begin() + static_cast<std::ptrdiff_t>(p0 + n));
        if (m >= 1) FZPM[p0] = static_cast<float>((z[0] + z2[0]) / 2.0);
        for (int32_t k = 1; k < m; ++k) {
            const auto kk = static_cast<std::size_t>(k);
            FZPM[p0 + kk] = static_cast<float>((z[kk - 1] + z[kk] + z2[kk - 1] + z2[kk]) / 4.0);
            FRPM[p0 + kk] = r[kk - 1];
            if (bIP) FPPM[p0 + kk] = ip[kk - 1];
        }
        NYP[c] = m;
        IJEND[c] = IJBEG[c] + m - 1;
        NPXL += m;
    }
}

}  // namespace sections
