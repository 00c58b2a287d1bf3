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
using pyl_data::station;

namespace {

constexpr float fMiss = missing_value::FMISSING;
constexpr int NROW = 8;
constexpr int NCOL = 6;
constexpr int IDGRID = 1114;

using layer_values = std::array<float, ivx_data::MLAYER>;

// The grid's columns, left to right: the header (its unit added where it
// has one), the bounds a value is clamped into, where a sounding's layered
// record keeps it, and, for the background columns, the namelist item that
// keeps it for the control file.
struct column {
    const char* header;
    enum unit_kind { none, ohm_m, length } unit;
    float lo, hi;
    layer_values ivx_data::hm1d::*record;
    layer_values shared::control_file::*background;
};
const std::array<column, NCOL> kColumns{{
    {"Inv Res", column::ohm_m, 1.0E-4f, 1.0E9f, &ivx_data::hm1d::fRes, nullptr},
    {"Inv Thk", column::length, 0.1f, 99999.9f, &ivx_data::hm1d::fThk, nullptr},
    {"Bkg Res", column::ohm_m, 1.0E-4f, 1.0E9f, &ivx_data::hm1d::fRes0, &shared::control_file::Res0Layer},
    {"Bkg Thk", column::length, 0.1f, 99999.9f, &ivx_data::hm1d::fThk0, &shared::control_file::Thk0Layer},
    {"Bkg Res Error (%)", column::none, 0.0f, 9999.0f, &ivx_data::hm1d::fRerr0, &shared::control_file::Res0Error},
    {"Bkg Thk Error (%)", column::none, 0.0f, 9999.0f, &ivx_data::hm1d::fTerr0, &shared::control_file::Thk0Error},
}};
// Column indices the rules below name.
enum : int { INV_RES, INV_THK, BKG_RES, BKG_THK, RES_ERR, THK_ERR };

// The dialog's other controls, as the resource lays them out.
struct control_row {
    int id;
    kit::control_kind kind;
    const char* text;
    int x, y, w, h;
};
constexpr control_row kControls[] = {
    {1002, kit::control_kind::static_text, "Inversion Model Properties", 40, 8, 120, 10},
    {1007, kit::control_kind::static_text, "Background Model Properties", 170, 8, 120, 10},
    {1005, kit::control_kind::static_text, "Layer Parameter Error", 300, 8, 100, 10},
    {IDGRID, kit::control_kind::grid, "", 7, 24, 396, 110},
    {1123, kit::control_kind::static_text, "Line extends from 123455689 to  123455689", 7, 140, 300, 10},
    {1055, kit::control_kind::static_text, "Invert from station", 7, 156, 70, 10},
    {1125, kit::control_kind::double_real, "", 80, 154, 70, 12},
    {1012, kit::control_kind::static_text, "to", 156, 156, 12, 10},
    {1124, kit::control_kind::double_real, "", 170, 154, 70, 12},
    {1090, kit::control_kind::default_button, "Continue", 270, 176, 60, 14},
    {1084, kit::control_kind::push_button, "Cancel", 340, 176, 60, 14},
};

// The layer grid's columns name their units: resistivity in ohm-m,
// thickness in the control file's length unit.
kit::control_template control(const control_row& c, const std::string& sLength) {
    auto t = kit::ctl(c.id, c.kind, c.text, c.x, c.y, c.w, c.h);
    if (c.id != IDGRID) return t;
    for (const auto& col : kColumns) {
        std::string h = col.header;
        if (col.unit == column::ohm_m) h += " (ohm-m)";
        if (col.unit == column::length) h += " (" + sLength + ")";
        t.columns.push_back(kit::grid_column{h, kit::control_kind::real, 64, 0, 0});
    }
    t.rows = NROW;
    return t;
}

bool register_dialog_111(const std::string& sLength) {
    std::vector<kit::control_template> controls;
    for (const auto& c : kControls) controls.push_back(control(c, sLength));
    return kit::register_dialog(
        kit::dlg("mirso", IDD_EDIT_LAYERS, "Edit background model layer parameters", 410, 200, controls, 1090, 1084));
}
const bool dlg111 = register_dialog_111("m");

using columns = std::array<std::array<float, NROW>, NCOL>;

float clamped(int c, float v) {
    return std::clamp(v, kColumns[static_cast<std::size_t>(c)].lo, kColumns[static_cast<std::size_t>(c)].hi);
}

// What an empty or unreadable cell stands for: an error of 500 % beside a
// background value, otherwise missing.
float empty_value(int c, const columns& v, int r) {
    const auto q = static_cast<std::size_t>(r);
    if (c == RES_ERR) return v[BKG_RES][q] > 0.0f ? 500.0f : fMiss;
    if (c == THK_ERR) return v[BKG_THK][q] > 0.0f ? 500.0f : fMiss;
    return fMiss;
}

// A missing end of the segment takes the sounding's station; a reversed
// segment is turned round.
void set_segment(::ivx_data::control_file& cf, station& st, int32_t k) {
    const double dStn = cf.hTrn[static_cast<std::size_t>(k - 1)].DSRX;
    if (!(st.dStnBeg > missing_value::DSET_ABOVE) || !(st.dStnEnd > missing_value::DSET_ABOVE)) {
        st.dStnBeg = st.dStnEnd = dStn;
    } else if (st.dStnBeg > st.dStnEnd) {
        std::swap(st.dStnBeg, st.dStnEnd);
    }
}

bool complete(const columns& v, int r) {
    const auto q = static_cast<std::size_t>(r);
    return v[INV_RES][q] >= 1.0E-4f && v[BKG_RES][q] >= 1.0E-4f && v[RES_ERR][q] >= 0.0f && v[INV_THK][q] >= 0.1f &&
           v[BKG_THK][q] >= 0.1f && v[THK_ERR][q] >= 0.0f;
}

bool half_space(const columns& v, int r) {
    const auto q = static_cast<std::size_t>(r);
    return v[INV_RES][q] >= 1.0E-4f && v[BKG_RES][q] >= 1.0E-4f && v[RES_ERR][q] >= 0.0f;
}

// The first eight layers of the record, clamped; rows below them missing.
columns load_columns(const ivx_data::hm1d& r) {
    columns v{};
    for (auto& c : v) c.fill(fMiss);
    const int32_t NL = std::clamp(r.NLayer, 0, NROW);
    for (int c = 0; c < NCOL; ++c) {
        const auto& src = r.*kColumns[static_cast<std::size_t>(c)].record;
        for (int32_t j = 0; j < NL; ++j) v[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)] = clamped(c, src[static_cast<std::size_t>(j)]);
    }
    return v;
}

// "Line extends from station <first> to <last>", the first trimmed.
std::string extent_text(::ivx_data::control_file& cf) {
    const auto rstn = [&cf](int32_t i) {
        return str_util::str_write_r8(cf.hTrn[static_cast<std::size_t>(i - 1)].DSRX, "(F16.3)");
    };
    return str_util::cut("Line extends from station " + std::string(str_util::trim(rstn(1))) + " to " + rstn(cf.NTrn), 80);
}

// The background columns and their layer count into the namelist items.
void store_background(::ivx_data::control_file& cf, const columns& c, int32_t NL) {
    cf.NumLayer = NL;
    for (int k = BKG_RES; k < NCOL; ++k) {
        auto& item = cf.*kColumns[static_cast<std::size_t>(k)].background;
        for (int32_t j = 0; j < NROW; ++j)
            item[static_cast<std::size_t>(j)] = j < NL ? c[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] : missing_value::FSET_ABOVE;
    }
}

// Every cell of the grid, and the segment's two fields where they read.
void read_dialog(station& st, columns& v) {
    for (int c = 0; c < NCOL; ++c) {
        for (int r = 0; r < NROW; ++r) {
            float val = fMiss;
            const bool bHas = kit::WInfoGridCell(IDGRID, c + 1, r + 1, 1) == 1;
            kit::InfoError(kit::ErrorCode);
            if (bHas) kit::WGridGetCellReal(IDGRID, c + 1, r + 1, val);
            const bool bOk = bHas && kit::InfoError(kit::ErrorCode) == 0 && std::isfinite(val);
            v[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = bOk ? clamped(c, val) : empty_value(c, v, r);
        }
    }
    double d = 0.0;
    kit::InfoError(kit::ErrorCode);
    kit::WDialogGetDouble(1125, d);
    if (kit::InfoError(kit::ErrorCode) == 0) st.dStnBeg = d;
    kit::WDialogGetDouble(1124, d);
    if (kit::InfoError(kit::ErrorCode) == 0) st.dStnEnd = d;
}

// Each column packed by itself and put back into the cleared grid, so the
// user sees what Continue will take.
void pack_and_show(columns& v) {
    kit::WDialogClearField(IDGRID);
    for (int c = 0; c < NCOL; ++c) {
        auto& col = v[static_cast<std::size_t>(c)];
        int32_t n = 0;
        const auto& rule = kColumns[static_cast<std::size_t>(c)];
        compress_r4list(NROW, n, col, rule.lo, rule.hi, fMiss);
        for (int r = 0; r < n; ++r) kit::WGridPutCellReal(IDGRID, c + 1, r + 1, col[static_cast<std::size_t>(r)], "(F12.1)");
    }
}

// The leading complete rows, and the row after them when it holds a
// half-space (no thicknesses); 0 when there is none of either.
int32_t usable_layers(const columns& v) {
    int32_t NL = 0;
    while (NL < NROW && complete(v, NL)) ++NL;
    if (NL < NROW && half_space(v, NL)) ++NL;
    return NL;
}

// The model the dialog's loop ends with: the half-space row's thicknesses
// and error set, the rows below it missing.
void close_model(columns& v, int32_t NL) {
    if (!complete(v, NL - 1)) {
        const auto q = static_cast<std::size_t>(NL - 1);
        v[INV_THK][q] = 1.0E6f;
        v[BKG_THK][q] = 1.0E6f;
        v[THK_ERR][q] = 1000.0f;
    }
    for (int32_t j = NL; j < NROW; ++j)
        for (auto& c : v) c[static_cast<std::size_t>(j)] = fMiss;
}

// A changed layer count, or a value of columns 1 to 4 moved by more than
// 0.01 (the half-space's background thickness excepted).
bool model_changed(const columns& snap, int32_t NLsnap, const columns& v, int32_t NL) {
    if (NL != NLsnap) return true;
    for (int32_t j = 0; j < NL; ++j) {
        const auto q = static_cast<std::size_t>(j);
        for (int c = INV_RES; c <= BKG_THK; ++c) {
            if (c == BKG_THK && j == NL - 1) continue;
            if (std::fabs(snap[static_cast<std::size_t>(c)][q] - v[static_cast<std::size_t>(c)][q]) > 0.01f) return true;
        }
    }
    return false;
}

// The model into the layered record of every sounding of the segment; a
// changed model's records are marked not yet computed.
void store_segment(::ivx_data::control_file& cf, ivx_data::models& md, const station& st, const columns& v, int32_t NL, bool bChanged) {
    for (int32_t i = 1; i <= cf.NTrn; ++i) {
        const double dStn = cf.hTrn[static_cast<std::size_t>(i - 1)].DSRX;
        if (!(st.dStnBeg <= dStn && dStn <= st.dStnEnd)) continue;
        auto& r = md.hL1D[static_cast<std::size_t>(i - 1)];
        r.NLayer = NL;
        for (int c = 0; c < NCOL; ++c) {
            auto& dst = r.*kColumns[static_cast<std::size_t>(c)].record;
            for (int32_t j = 0; j < NROW; ++j)
                dst[static_cast<std::size_t>(j)] = j < NL ? v[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)] : missing_value::FSET_ABOVE;
        }
        if (bChanged) {
            r.fCalc.fill(ivx_data::fMissing);
            r.fMisfit = ivx_data::fNotComputed;
        }
    }
}

void unload() {
    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_field_changed, 0);
}

// The dialog's own loop: 0 after Continue with a usable model (its layer
// count in NL), 1 after Cancel, 3 after a close request. The columns hold
// what was read last.
int32_t run_dialog(station& st, columns& v, int32_t& NL) {
    bool bReread = false, bDone = false;
    for (;;) {
        if (bReread) {
            bReread = false;
            read_dialog(st, v);
        }
        if (bDone) {
            NL = usable_layers(v);
            if (NL > 0) return 0;
            // Continue without a usable row would hand every sounding an
            // empty model: the dialog stays open.
            bDone = false;
            log_file::sError[0] = "Edit_Layers.ERROR:";
            log_file::sError[1] = "At least one complete layer row is needed.";
            log_file::logerr(2);
        }
        pack_and_show(v);
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_button && msg.VALUE1 == 1090) {
            bReread = true;
            bDone = true;
        } else if (type == kit::msg_button && msg.VALUE1 == 1084) {
            return 1;
        } else if (type == kit::msg_close) {
            return 3;
        } else if (type == kit::msg_field_changed) {
            bReread = true;
        }
    }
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

void edit_layers(::ivx_data::control_file& cf, ivx_data::models& md, station& st, int32_t& status) {
    status = 0;
    const int32_t k = st.kTrn;
    if (k < 1 || k > cf.NTrn) {
        log_file::sError[0] = "Edit_Layers.ERROR:";
        log_file::sError[1] = "kTrn=" + str_util::str_write_i4(k) + " < 1 or > NTrn=" + str_util::str_write_i4(cf.NTrn);
        log_file::logerr(2);
        status = 1;
        return;
    }
    set_segment(cf, st, k);
    const double dBeg0 = st.dStnBeg, dEnd0 = st.dStnEnd;
    const ivx_data::hm1d& r0 = md.hL1D[static_cast<std::size_t>(k - 1)];
    columns v = load_columns(r0);
    const columns snap = v;
    const int32_t NLsnap = r0.NLayer;

    register_dialog_111(
        std::string(str_util::trim(shared::SLENGTHUNIT[static_cast<std::size_t>(std::clamp(cf.iLengthUnit, 1, 2) - 1)])));
    kit::WDialogLoad("mirso", IDD_EDIT_LAYERS);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    kit::WDialogPutString(1123, extent_text(cf));
    kit::WDialogPutDouble(1125, st.dStnBeg, "(F14.1)");
    kit::WDialogPutDouble(1124, st.dStnEnd, "(F14.1)");
    kit::WDialogShow(-1, -1, 0, kit::show_modeless);

    int32_t NL = 0;
    status = run_dialog(st, v, NL);
    unload();
    if (status == 1) {
        store_background(cf, snap, NLsnap);
        st.dStnBeg = dBeg0;
        st.dStnEnd = dEnd0;
    }
    if (status != 0) return;

    close_model(v, NL);
    if (!(st.dStnBeg > missing_value::DSET_ABOVE) || !(st.dStnEnd > missing_value::DSET_ABOVE) || st.dStnBeg > st.dStnEnd) set_segment(cf, st, k);
    const bool bChanged = model_changed(snap, NLsnap, v, NL);
    store_background(cf, v, NL);
    store_segment(cf, md, st, v, NL, bChanged);
}

}  // namespace inloop_inversion::edit_layers_ns
