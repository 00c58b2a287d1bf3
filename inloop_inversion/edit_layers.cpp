#include "inloop_inversion/edit_layers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "inloop_inversion/ivx_models.h"
#include "inloop_inversion/pyl_data.h"
#include "kit/kit.h"

namespace inloop_inversion::edit_layers_ns {

namespace shared = ::ivx_data;
using pyl_data::st;

namespace {

constexpr float fMiss = missing_value::FMISSING;
constexpr int NROW = 8;
constexpr int IDGRID = 1114;

struct column_rule {
    float lo, hi;
};
constexpr std::array<column_rule, 6> kCol{{{1.0E-4f, 1.0E9f}, {0.1f, 99999.9f}, {1.0E-4f, 1.0E9f},
                                           {0.1f, 99999.9f}, {0.0f, 9999.0f}, {0.0f, 9999.0f}}};

// The layer grid's columns name their units: resistivity in ohm-m,
// thickness in the control file's length unit.
kit::control_template grid_control(const std::string& sLength) {
    auto c = kit::ctl(IDGRID, kit::control_kind::grid, "", 7, 24, 396, 110);
    const std::string l = " (" + sLength + ")";
    for (const std::string& h : {std::string("Inv Res (ohm-m)"), "Inv Thk" + l, std::string("Bkg Res (ohm-m)"),
                                 "Bkg Thk" + l, std::string("Bkg Res Error (%)"), std::string("Bkg Thk Error (%)")})
        c.columns.push_back(kit::grid_column{h, kit::control_kind::real, 64, 0, 0});
    c.rows = NROW;
    return c;
}

bool register_dialog_111(const std::string& sLength) {
    return kit::register_dialog(kit::dlg(
        "mirso", IDD_EDIT_LAYERS, "Edit background model layer parameters", 410, 200,
        {kit::ctl(1002, kit::control_kind::static_text, "Inversion Model Properties", 40, 8, 120, 10),
         kit::ctl(1007, kit::control_kind::static_text, "Background Model Properties", 170, 8, 120, 10),
         kit::ctl(1005, kit::control_kind::static_text, "Layer Parameter Error", 300, 8, 100, 10), grid_control(sLength),
         kit::ctl(1123, kit::control_kind::static_text, "Line extends from 123455689 to  123455689", 7, 140, 300, 10),
         kit::ctl(1055, kit::control_kind::static_text, "Invert from station", 7, 156, 70, 10),
         kit::ctl(1125, kit::control_kind::double_real, "", 80, 154, 70, 12),
         kit::ctl(1012, kit::control_kind::static_text, "to", 156, 156, 12, 10),
         kit::ctl(1124, kit::control_kind::double_real, "", 170, 154, 70, 12),
         kit::ctl(1090, kit::control_kind::default_button, "Continue", 270, 176, 60, 14),
         kit::ctl(1084, kit::control_kind::push_button, "Cancel", 340, 176, 60, 14)},
        1090, 1084));
}
const bool dlg111 = register_dialog_111("m");

using columns = std::array<std::array<float, NROW>, 6>;

float empty_value(int c, const columns& v, int r) {
    if (c == 4) return v[2][static_cast<std::size_t>(r)] > 0.0f ? 500.0f : fMiss;
    if (c == 5) return v[3][static_cast<std::size_t>(r)] > 0.0f ? 500.0f : fMiss;
    return fMiss;
}

void set_segment(int32_t k) {
    const double dStn = shared::hTrn[static_cast<std::size_t>(k - 1)].DSRX;
    if (!(st.dStnBeg > missing_value::DSET_ABOVE) || !(st.dStnEnd > missing_value::DSET_ABOVE)) {
        st.dStnBeg = st.dStnEnd = dStn;
    } else if (st.dStnBeg > st.dStnEnd) {
        std::swap(st.dStnBeg, st.dStnEnd);
    }
}

bool complete(const columns& v, int r) {
    const auto q = static_cast<std::size_t>(r);
    return v[0][q] >= 1.0E-4f && v[2][q] >= 1.0E-4f && v[4][q] >= 0.0f && v[1][q] >= 0.1f && v[3][q] >= 0.1f &&
           v[5][q] >= 0.0f;
}

bool half_space(const columns& v, int r) {
    const auto q = static_cast<std::size_t>(r);
    return v[0][q] >= 1.0E-4f && v[2][q] >= 1.0E-4f && v[4][q] >= 0.0f;
}

}  // namespace

void compress_r4list(int32_t n, int32_t& count, std::span<float> list, float lower, float upper, float fill) {
    count = 0;
    for (int32_t i = 0; i < n; ++i) {
        const float v = list[static_cast<std::size_t>(i)];
        if (v >= lower && v <= upper) list[static_cast<std::size_t>(count++)] = v;
    }
    for (int32_t i = count; i < n; ++i) list[static_cast<std::size_t>(i)] = fill;
}

void edit_layers(int32_t& status) {
    status = 0;
    auto& md = ivx_data::md;
    const int32_t k = st.kTrn;
    if (k < 1 || k > shared::NTrn) {
        log_file::sError[0] = "Edit_Layers.ERROR:";
        log_file::sError[1] = "kTrn=" + str_util::str_write_i4(k) + " < 1 or > NTrn=" + str_util::str_write_i4(shared::NTrn);
        log_file::logerr(2);
        status = 1;
        return;
    }
    set_segment(k);
    const double dBeg0 = st.dStnBeg, dEnd0 = st.dStnEnd;

    const ivx_data::hm1d& r0 = md.hL1D[static_cast<std::size_t>(k - 1)];
    const int32_t NL0 = std::clamp(r0.NLayer, 0, NROW);
    columns v{};
    for (auto& c : v) c.fill(fMiss);
    for (int32_t j = 0; j < NL0; ++j) {
        const auto q = static_cast<std::size_t>(j);
        const float src[6] = {r0.fRes[q], r0.fThk[q], r0.fRes0[q], r0.fThk0[q], r0.fRerr0[q], r0.fTerr0[q]};
        for (int c = 0; c < 6; ++c)
            v[static_cast<std::size_t>(c)][q] = std::clamp(src[c], kCol[static_cast<std::size_t>(c)].lo, kCol[static_cast<std::size_t>(c)].hi);
    }
    const columns snap = v;
    const int32_t NLsnap = r0.NLayer;
    const auto rstn = [](int32_t i, std::string_view f) {
        return str_util::str_write_r8(shared::hTrn[static_cast<std::size_t>(i - 1)].DSRX, f);
    };
    const std::string sExtent = str_util::cut(
        "Line extends from station " + std::string(str_util::trim(rstn(1, "(F16.3)"))) + " to " + rstn(shared::NTrn, "(F16.3)"), 80);

    register_dialog_111(
        std::string(str_util::trim(shared::SLENGTHUNIT[static_cast<std::size_t>(std::clamp(shared::iLengthUnit, 1, 2) - 1)])));
    kit::WDialogLoad("mirso", IDD_EDIT_LAYERS);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    kit::WDialogPutString(1123, sExtent);
    kit::WDialogPutDouble(1125, st.dStnBeg, "(F14.1)");
    kit::WDialogPutDouble(1124, st.dStnEnd, "(F14.1)");
    kit::WDialogShow(-1, -1, 0, kit::show_modeless);

    const auto store_background = [](const columns& c, int32_t NL) {
        shared::NumLayer = NL;
        for (int32_t j = 0; j < NROW; ++j) {
            const auto q = static_cast<std::size_t>(j);
            const bool in = j < NL;
            shared::Res0Layer[q] = in ? c[2][q] : missing_value::FSET_ABOVE;
            shared::Thk0Layer[q] = in ? c[3][q] : missing_value::FSET_ABOVE;
            shared::Res0Error[q] = in ? c[4][q] : missing_value::FSET_ABOVE;
            shared::Thk0Error[q] = in ? c[5][q] : missing_value::FSET_ABOVE;
        }
    };
    const auto leave = [](int32_t s, int32_t& out) {
        kit::WDialogUnload();
        kit::WMessageEnable(kit::msg_field_changed, 0);
        out = s;
    };

    bool bReread = false, bDone = false;
    int32_t NL = 0;
    for (;;) {
        if (bReread) {
            bReread = false;
            for (int c = 0; c < 6; ++c) {
                for (int r = 0; r < NROW; ++r) {
                    float val = fMiss;
                    const bool bHas = kit::WInfoGridCell(IDGRID, c + 1, r + 1, 1) == 1;
                    kit::InfoError(kit::ErrorCode);
                    if (bHas) kit::WGridGetCellReal(IDGRID, c + 1, r + 1, val);
                    const bool bOk = bHas && kit::InfoError(kit::ErrorCode) == 0 && std::isfinite(val);
                    v[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] =
                        bOk ? std::clamp(val, kCol[static_cast<std::size_t>(c)].lo, kCol[static_cast<std::size_t>(c)].hi)
                            : empty_value(c, v, r);
                }
            }
            double d = 0.0;
            kit::InfoError(kit::ErrorCode);
            kit::WDialogGetDouble(1125, d);
            if (kit::InfoError(kit::ErrorCode) == 0) st.dStnBeg = d;
            kit::WDialogGetDouble(1124, d);
            if (kit::InfoError(kit::ErrorCode) == 0) st.dStnEnd = d;
        }
        if (bDone) {
            NL = 0;
            while (NL < NROW && complete(v, NL)) ++NL;
            if (NL < NROW && half_space(v, NL)) ++NL;
            if (NL > 0) break;
            // Continue without a usable row would hand every sounding an
            // empty model: the dialog stays open.
            bDone = false;
            log_file::sError[0] = "Edit_Layers.ERROR:";
            log_file::sError[1] = "At least one complete layer row is needed.";
            log_file::logerr(2);
        }
        kit::WDialogClearField(IDGRID);
        for (int c = 0; c < 6; ++c) {
            auto& col = v[static_cast<std::size_t>(c)];
            int32_t n = 0;
            compress_r4list(NROW, n, col, kCol[static_cast<std::size_t>(c)].lo, kCol[static_cast<std::size_t>(c)].hi, fMiss);
            for (int r = 0; r < n; ++r) kit::WGridPutCellReal(IDGRID, c + 1, r + 1, col[static_cast<std::size_t>(r)], "(F12.1)");
        }
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_button && msg.VALUE1 == 1090) {
            bReread = true;
            bDone = true;
        } else if (type == kit::msg_button && msg.VALUE1 == 1084) {
            store_background(snap, NLsnap);
            st.dStnBeg = dBeg0;
            st.dStnEnd = dEnd0;
            return leave(1, status);
        } else if (type == kit::msg_close) {
            return leave(3, status);
        } else if (type == kit::msg_field_changed) {
            bReread = true;
        }
    }
    leave(0, status);
    if (!complete(v, NL - 1)) {
        const auto q = static_cast<std::size_t>(NL - 1);
        v[1][q] = 1.0E6f;
        v[3][q] = 1.0E6f;
        v[5][q] = 1000.0f;
    }
    for (int32_t j = NL; j < NROW; ++j)
        for (auto& c : v) c[static_cast<std::size_t>(j)] = fMiss;
    if (!(st.dStnBeg > missing_value::DSET_ABOVE) || !(st.dStnEnd > missing_value::DSET_ABOVE) || st.dStnBeg > st.dStnEnd) set_segment(k);

    bool bChanged = NL != NLsnap;
    for (int32_t j = 0; !bChanged && j < NL; ++j) {
        const auto q = static_cast<std::size_t>(j);
        for (int c = 0; c < 4 && !bChanged; ++c) {
            if (c == 3 && j == NL - 1) continue;
            if (std::fabs(snap[static_cast<std::size_t>(c)][q] - v[static_cast<std::size_t>(c)][q]) > 0.01f) bChanged = true;
        }
    }
    store_background(v, NL);
    for (int32_t i = 1; i <= shared::NTrn; ++i) {
        const double dStn = shared::hTrn[static_cast<std::size_t>(i - 1)].DSRX;
        if (!(st.dStnBeg <= dStn && dStn <= st.dStnEnd)) continue;
        auto& r = md.hL1D[static_cast<std::size_t>(i - 1)];
        r.NLayer = NL;
        for (int32_t j = 0; j < NROW; ++j) {
            const auto q = static_cast<std::size_t>(j);
            const bool in = j < NL;
            r.fRes[q] = in ? v[0][q] : missing_value::FSET_ABOVE;
            r.fRes0[q] = in ? v[2][q] : missing_value::FSET_ABOVE;
            r.fRerr0[q] = in ? v[4][q] : missing_value::FSET_ABOVE;
            r.fThk[q] = in ? v[1][q] : missing_value::FSET_ABOVE;
            r.fThk0[q] = in ? v[3][q] : missing_value::FSET_ABOVE;
            r.fTerr0[q] = in ? v[5][q] : missing_value::FSET_ABOVE;
        }
        if (bChanged) {
            r.fCalc.fill(ivx_data::fMissing);
            r.fMisfit = ivx_data::fNotComputed;
        }
    }
}

}  // namespace inloop_inversion::edit_layers_ns
