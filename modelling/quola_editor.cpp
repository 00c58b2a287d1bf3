// The model editor: one modal dialog with four tab pages.
#include <algorithm>
#include <cmath>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_app.h"
#include "modelling/quola_model.h"
#include "modelling/tem_data.h"

namespace quola_app {

using namespace m1d_data;
using kit::control_kind;

namespace {

constexpr const char* kOwner = "quola";

const bool dlg102 = kit::register_dialog(kit::dlg(
    kOwner, 102, "General", 300, 170,
    {kit::ctl(1, control_kind::static_text, "Project", 8, 8, 60, 10),
     kit::ctl(1010, control_kind::edit, "Quola Modeling", 70, 6, 220, 12),
     kit::ctl(2, control_kind::static_text, "Line", 8, 24, 60, 10),
     kit::ctl(1011, control_kind::edit, "1", 70, 22, 100, 12),
     kit::ctl(3, control_kind::static_text, "Model Description", 8, 42, 120, 10),
     kit::ctl(1012, control_kind::edit, "", 8, 54, 282, 12),
     kit::ctl(1013, control_kind::edit, "", 8, 68, 282, 12),
     kit::ctl(1014, control_kind::edit, "", 8, 82, 282, 12),
     kit::ctl(4, control_kind::static_text, "Length Units", 8, 104, 60, 10),
     kit::ctl(1016, control_kind::combo, "", 70, 102, 60, 60).list({"m", "km", "ft", "kft"}),
     kit::ctl(5, control_kind::static_text, "Model File Name", 8, 124, 60, 10),
     kit::ctl(1018, control_kind::edit, "", 70, 122, 220, 12)}));

// The pages whose numbers are lengths: each field and column names the
// model's length unit (as the model stands when the editor opens).
bool register_length_pages(const std::string& u) {
    const std::string unit = "(" + u + ")";
    kit::register_dialog(kit::dlg(
        kOwner, 106, "Tx", 300, 170,
        {kit::ctl(1, control_kind::static_text, "Tx ID", 8, 8, 70, 10),
         kit::ctl(1026, control_kind::real, "", 80, 6, 60, 12),
         kit::ctl(2, control_kind::static_text, "Tx Center", 8, 26, 70, 10),
         kit::ctl(3, control_kind::static_text, "E", 80, 26, 10, 10),
         kit::ctl(1027, control_kind::real, "", 90, 24, 60, 12),
         kit::ctl(4, control_kind::static_text, "N", 160, 26, 10, 10),
         kit::ctl(1028, control_kind::real, "", 170, 24, 60, 12),
         kit::ctl(14, control_kind::static_text, u, 234, 26, 30, 10),
         kit::ctl(5, control_kind::static_text, "Tx Width", 8, 44, 70, 10),
         kit::ctl(6, control_kind::static_text, "X", 80, 44, 10, 10),
         kit::ctl(1030, control_kind::real, "", 90, 42, 60, 12),
         kit::ctl(7, control_kind::static_text, "Y", 160, 44, 10, 10),
         kit::ctl(1031, control_kind::real, "", 170, 42, 60, 12),
         kit::ctl(15, control_kind::static_text, u, 234, 44, 30, 10),
         kit::ctl(8, control_kind::static_text, "Tx X Azimuth", 8, 62, 70, 10),
         kit::ctl(1048, control_kind::real, "", 90, 60, 60, 12),
         kit::ctl(9, control_kind::static_text, "deg E of N", 160, 62, 60, 10),
         kit::ctl(10, control_kind::static_text, "Tx Ramp", 8, 80, 70, 10),
         kit::ctl(1034, control_kind::real, "", 90, 78, 60, 12),
         kit::ctl(11, control_kind::static_text, "usec", 160, 80, 40, 10),
         kit::ctl(12, control_kind::static_text, "Tx Freq.", 8, 98, 70, 10),
         kit::ctl(1037, control_kind::real, "", 90, 96, 60, 12),
         kit::ctl(13, control_kind::static_text, "hertz", 160, 98, 40, 10)}));
    // Column templates of the grids.
    kit::register_dialog(kit::dlg(
        kOwner, 104, "", 0, 0,
        {kit::ctl(1, control_kind::real, "Station", 0, 0, 50, 10),
         kit::ctl(2, control_kind::real, "Easting " + unit, 0, 0, 50, 10),
         kit::ctl(3, control_kind::real, "Northing " + unit, 0, 0, 50, 10),
         kit::ctl(4, control_kind::real, "R.L. " + unit, 0, 0, 50, 10)}));
    kit::register_dialog(kit::dlg(
        kOwner, 108, "", 0, 0,
        {kit::ctl(1, control_kind::real, "Resistivity (ohm-m)", 0, 0, 80, 10),
         kit::ctl(2, control_kind::real, "Thickness " + unit, 0, 0, 60, 10),
         kit::ctl(3, control_kind::real, "Depth " + unit, 0, 0, 60, 10, kit::ctl_read_only),
         kit::ctl(4, control_kind::real, "Rel. Permeability", 0, 0, 70, 10)}));
    return true;
}
const bool length_pages = register_length_pages("m");

// Column template of the time windows (the page says their unit).
const bool dlg105 = kit::register_dialog(kit::dlg(
    kOwner, 105, "", 0, 0,
    {kit::ctl(1, control_kind::real, "Center", 0, 0, 50, 10), kit::ctl(2, control_kind::real, "Width", 0, 0, 50, 10)}));
const bool dlg103 = kit::register_dialog(kit::dlg(
    kOwner, 103, "Rx", 300, 170,
    {kit::ctl(1, control_kind::static_text, "Rx Coil Area", 8, 8, 60, 10),
     kit::ctl(1025, control_kind::real, "", 70, 6, 60, 12),
     kit::ctl(2, control_kind::static_text, "m^2", 135, 8, 20, 10),
     kit::ctl(3, control_kind::static_text, "Time Windows (msec)", 8, 24, 100, 10),
     kit::ctl(1024, control_kind::grid, "", 8, 36, 110, 128).columns_from(105, MXTW),
     kit::ctl(4, control_kind::static_text, "Rx Locations", 124, 24, 100, 10),
     kit::ctl(1019, control_kind::grid, "", 124, 36, 170, 128).columns_from(104, MXRX)}));

const bool dlg107 = kit::register_dialog(kit::dlg(
    kOwner, 107, "Layers", 300, 170,
    {kit::ctl(1, control_kind::static_text, "Layer Parameters", 8, 8, 100, 10),
     kit::ctl(1039, control_kind::grid, "", 8, 20, 284, 144).columns_from(108, MXLAYER)}));

const bool dlg109 = kit::register_dialog(kit::dlg(
    kOwner, 109, "Edit Model Parameters", 316, 210,
    {kit::ctl(1040, control_kind::tab, "", 4, 4, 308, 180).with_pages({102, 106, 103, 107}),
     kit::ctl(1041, control_kind::default_button, "Continue", 200, 190, 50, 14),
     kit::ctl(1042, control_kind::push_button, "Cancel", 258, 190, 50, 14)},
    1041, 1042));

void clamp(float& v, float lo, float hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
}
bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }

// A read that the kit reports as failed leaves the variable as it was.
bool read_ok() { return kit::InfoError(1) == 0; }

void get_real(int id, float& target) {
    float v = target;
    kit::WDialogGetReal(id, v);
    if (read_ok()) target = v;
}

bool cell_has_value(int grid, int col, int row) { return kit::WInfoGridCell(grid, col, row, 1) == 1; }

float cell(int grid, int col, int row) {
    float v = 0.0f;
    kit::WGridGetCellReal(grid, col, row, v);
    return v;
}

}  // namespace

void editmodel(std::string& sModFile, int32_t& status) {
    status = 0;
    const auto idir = static_cast<std::size_t>(std::max(0, file_util::index_filedir(sModFile)));
    std::string sDir = sModFile.substr(0, std::min(idir, sModFile.size()));
    std::string sName = idir < sModFile.size() ? sModFile.substr(idir) : std::string();
    log_file::inqwinterror("EditModel 375");
    check_lunit(LENGTHUNITS);
    register_length_pages(std::string(str_util::trim(LENGTHUNITS)));

    clamp(TXID, -9.9e7f, 9.9e8f);
    clamp(TXCX, -9.9e7f, 9.9e8f);
    clamp(TXCY, -9.9e7f, 9.9e8f);
    clamp(TXDX, 1.0f, 99000.0f);
    clamp(TXDY, 1.0f, 99000.0f);
    XAZM = std::fmod(XAZM, 360.0f);
    clamp(TXRAMP, 0.001f, 1000.0f);
    clamp(TXFREQ, 0.001f, 1000.0f);
    clamp(RXAREA, 0.1f, 1.0e9f);

    // Windows, receivers and layers packed to the front of their arrays.
    int kept = 0;
    for (int j = 0; j < MXTW; ++j) {
        if (!within(WTIME[static_cast<std::size_t>(j)], 1.0e-4f, 1.0e4f)) continue;
        const auto k = static_cast<std::size_t>(kept++);
        WTIME[k] = WTIME[static_cast<std::size_t>(j)];
        WWIDTH[k] = WWIDTH[static_cast<std::size_t>(j)];
        clamp(WWIDTH[k], 0.0f, WTIME[k] / 2.0f);
    }
    NTIMES = std::min(NTIMES, kept);
    if (NTIMES <= 0) NTIMES = 1, WTIME[0] = 1.0f, WWIDTH[0] = 0.0f;
    for (int j = NTIMES; j < MXTW; ++j) WTIME[static_cast<std::size_t>(j)] = WWIDTH[static_cast<std::size_t>(j)] = MISSING;

    kept = 0;
    for (int i = 0; i < MXRX; ++i) {
        const auto s = static_cast<std::size_t>(i);
        if (!within(SRX[s], -9.9e7f, 9.9e8f) || !within(XRX[s], -9.9e7f, 9.9e8f) || !within(YRX[s], -9.9e7f, 9.9e8f) ||
            !within(ZRX[s], -9.9e7f, 9.9e8f))
            continue;
        const auto k = static_cast<std::size_t>(kept++);
        SRX[k] = SRX[s], XRX[k] = XRX[s], YRX[k] = YRX[s], ZRX[k] = ZRX[s];
    }
    NRX = std::min(NRX, kept);
    if (NRX <= 0) NRX = 1, SRX[0] = 1.0f, XRX[0] = YRX[0] = ZRX[0] = 0.0f;
    for (int i = NRX; i < MXRX; ++i) {
        const auto s = static_cast<std::size_t>(i);
        SRX[s] = XRX[s] = YRX[s] = ZRX[s] = MISSING;
    }

    // Layers row by row, so that no layer takes another's properties: a
    // layer without a usable resistivity is dropped whole, one without a
    // usable thickness above the last becomes the half-space.
    {
        int n = 0;
        const int nl = std::clamp(NLAYER, 1, MXLAYER);
        for (int i = 0; i < nl; ++i) {
            const auto s = static_cast<std::size_t>(i);
            if (!within(LAYERRES[s], 1.0e-9f, 1.0e9f)) continue;
            const auto k = static_cast<std::size_t>(n++);
            LAYERRES[k] = LAYERRES[s];
            LAYERMUR[k] = within(LAYERMUR[s], 0.1f, 1.0e9f) ? LAYERMUR[s] : 1.0f;
            LAYERTHK[k] = LAYERTHK[s];
            if (i < nl - 1 && !within(LAYERTHK[s], 0.1f, 1.0e9f)) break;
        }
        NLAYER = n;
        if (NLAYER <= 0) NLAYER = 1, LAYERRES[0] = 100.0f, LAYERMUR[0] = 1.0f;
        for (int i = NLAYER; i < MXLAYER; ++i) LAYERRES[static_cast<std::size_t>(i)] = MISSING;
        for (int i = NLAYER; i < MXLAYER; ++i) LAYERMUR[static_cast<std::size_t>(i)] = 1.0f;
        for (int i = NLAYER - 1; i < MXLAYER; ++i) LAYERTHK[static_cast<std::size_t>(i)] = MISSING;
    }

    // Pages.
    kit::WDialogLoad(kOwner, 102);
    log_file::inqwinterror("EditModel 476");
    kit::WDialogPutString(1010, str_util::trim_right(PROJECT));
    kit::WDialogPutString(1011, str_util::trim_right(LINE));
    for (int i = 0; i < 3; ++i) kit::WDialogPutString(1012 + i, str_util::trim_right(HEADER[static_cast<std::size_t>(i + 1)]));
    kit::WDialogPutMenu(1016, {"m", "ft"}, 2, modelling::tem_data::ILENUNIT);
    kit::WDialogPutString(1018, str_util::trim_right(sName));
    log_file::inqwinterror("EditModel 485");

    kit::WDialogLoad(kOwner, 106);
    log_file::inqwinterror("EditModel 489");
    struct real_field {
        int id;
        float* v;
        float lo, hi;
        const char* f;
    };
    const real_field fields[] = {{1026, &TXID, -9.9e7f, 9.9e8f, "(F12.1)"},   {1027, &TXCX, -9.9e7f, 9.9e8f, "(F12.1)"},
                                 {1028, &TXCY, -9.9e7f, 9.9e8f, "(F12.1)"},   {1030, &TXDX, 1.0f, 99000.0f, "(F12.1)"},
                                 {1031, &TXDY, 1.0f, 99000.0f, "(F12.1)"},    {1048, &XAZM, -360.0f, 360.0f, "(F12.1)"},
                                 {1034, &TXRAMP, 0.001f, 1000.0f, "(1P,G10.3E1)"}, {1037, &TXFREQ, 0.001f, 1000.0f, "(1P,G10.3E1)"}};
    for (const real_field& f : fields) kit::WDialogRangeReal(f.id, f.lo, f.hi);
    log_file::inqwinterror("EditModel 499");
    for (const real_field& f : fields) kit::WDialogPutReal(f.id, *f.v, f.f);
    log_file::inqwinterror("EditModel 509");

    kit::WDialogLoad(kOwner, 103);
    log_file::inqwinterror("EditModel 513");
    kit::WDialogClearField(1024);
    kit::WDialogClearField(1019);
    kit::WDialogRangeReal(1025, 0.1f, 1.0e9f);
    log_file::inqwinterror("EditModel 524");
    kit::WDialogPutReal(1025, RXAREA, "(1P,G10.4)");
    for (int j = 1; j <= NTIMES; ++j) {
        kit::WGridPutCellReal(1024, 1, j, WTIME[static_cast<std::size_t>(j - 1)], "(1P,G10.4)");
        kit::WGridPutCellReal(1024, 2, j, WWIDTH[static_cast<std::size_t>(j - 1)], "(1P,G10.4)");
    }
    log_file::inqwinterror("EditModel 530");
    for (int i = 1; i <= NRX; ++i) {
        const auto s = static_cast<std::size_t>(i - 1);
        kit::WGridPutCellReal(1019, 1, i, SRX[s], "(F12.1)");
        kit::WGridPutCellReal(1019, 2, i, XRX[s], "(F12.1)");
        kit::WGridPutCellReal(1019, 3, i, YRX[s], "(F12.1)");
        kit::WGridPutCellReal(1019, 4, i, ZRX[s], "(F12.1)");
    }
    log_file::inqwinterror("EditModel 537");

    kit::WDialogLoad(kOwner, 107);
    log_file::inqwinterror("EditModel 541");
    kit::WDialogClearField(1039);
    kit::WGridStateCell(1039, 4, 1, 2);
    log_file::inqwinterror("EditModel 548");
    float depth = 0.0f;
    for (int i = 1; i <= MXLAYER; ++i) {
        const auto s = static_cast<std::size_t>(i - 1);
        if (within(LAYERRES[s], 1.0e-9f, 1.0e9f)) kit::WGridPutCellReal(1039, 1, i, LAYERRES[s], "(1P,G10.4)");
        if (within(LAYERTHK[s], 0.1f, 1.0e9f)) {
            kit::WGridPutCellReal(1039, 2, i, LAYERTHK[s], "(F12.1)");
            depth += LAYERTHK[s];
            kit::WGridPutCellReal(1039, 3, i, depth, "(F12.1)");
        }
        if (i <= NLAYER) kit::WGridPutCellReal(1039, 4, i, LAYERMUR[s], "(1P,G10.4)");
    }
    log_file::inqwinterror("EditModel 563");

    kit::WDialogLoad(kOwner, 109);
    log_file::inqwinterror("EditModel 567");
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    log_file::inqwinterror("EditModel 569");
    const int32_t exit = kit::WInfoDialog(1);
    if (exit == 1042) status = 1;
    if (exit == 1041) {
        kit::WDialogSelect(kOwner, 102);
        log_file::inqwinterror("EditModel 578");
        auto get_text = [](int id, std::string& target, std::size_t len) {
            std::string s;
            kit::WDialogGetString(id, s);
            if (read_ok()) target = str_util::cut(str_util::cut(s, 80), len);
        };
        get_text(1010, PROJECT, 128);
        get_text(1011, LINE, 16);
        for (int i = 0; i < 3; ++i) get_text(1012 + i, HEADER[static_cast<std::size_t>(i + 1)], 128);
        int32_t unit = 0;
        kit::WDialogGetMenu(1016, unit);
        if (read_ok() && unit >= 1 && unit <= 2) {
            modelling::tem_data::ILENUNIT = unit;
            LENGTHUNITS = modelling::tem_data::SLENUNIT[static_cast<std::size_t>(unit - 1)];
        }
        std::string name;
        kit::WDialogGetString(1018, name);
        if (read_ok()) {
            sName = name;
            sModFile = std::string(str_util::trim(sDir)) + std::string(str_util::trim(sName));
        }

        kit::WDialogSelect(kOwner, 106);
        log_file::inqwinterror("EditModel 602");
        for (const real_field& f : fields) get_real(f.id, *f.v);

        kit::WDialogSelect(kOwner, 103);
        log_file::inqwinterror("EditModel 622");
        WTIME.fill(MISSING);
        WWIDTH.fill(MISSING);
        SRX.fill(MISSING), XRX.fill(MISSING), YRX.fill(MISSING), ZRX.fill(MISSING);
        get_real(1025, RXAREA);
        int n = 0;
        for (int row = 1; row <= MXTW; ++row) {
            if (!cell_has_value(1024, 1, row) || !cell_has_value(1024, 2, row)) continue;
            const auto k = static_cast<std::size_t>(n++);
            WTIME[k] = cell(1024, 1, row);
            clamp(WTIME[k], 1.0e-4f, 1.0e4f);
            WWIDTH[k] = cell(1024, 2, row);
            clamp(WWIDTH[k], 0.0f, WTIME[k] / 2.0f);
        }
        NTIMES = n;
        if (NTIMES == 0) NTIMES = 1, WTIME[0] = 1.0f, WWIDTH[0] = 0.0f;
        log_file::inqwinterror("EditModel 645");
        n = 0;
        for (int row = 1; row <= MXRX; ++row) {
            bool all = true;
            for (int c = 1; c <= 4; ++c) all = all && cell_has_value(1019, c, row);
            if (!all) continue;
            const auto k = static_cast<std::size_t>(n++);
            float* const dst[4] = {&SRX[k], &XRX[k], &YRX[k], &ZRX[k]};
            for (int c = 0; c < 4; ++c) {
                *dst[c] = cell(1019, c + 1, row);
                clamp(*dst[c], -9.9e7f, 9.9e8f);
            }
        }
        NRX = n;
        if (NRX == 0) NRX = 1, SRX[0] = 1.0f, XRX[0] = YRX[0] = ZRX[0] = 0.0f;
        log_file::inqwinterror("EditModel 670");

        kit::WDialogSelect(kOwner, 107);
        log_file::inqwinterror("EditModel 682");
        LAYERRES.fill(MISSING);
        LAYERTHK.fill(MISSING);
        LAYERMUR.fill(1.0f);
        n = 0;
        for (int row = 1; row <= MXLAYER; ++row) {
            if (!cell_has_value(1039, 1, row)) continue;
            const auto k = static_cast<std::size_t>(n++);
            LAYERRES[k] = cell(1039, 1, row);
            clamp(LAYERRES[k], 1.0e-9f, 1.0e9f);
            if (k > 0 && cell_has_value(1039, 4, row)) {
                LAYERMUR[k] = cell(1039, 4, row);
                clamp(LAYERMUR[k], 0.1f, 1.0e9f);
            }
            if (!cell_has_value(1039, 2, row)) break;  // the half-space
            LAYERTHK[k] = cell(1039, 2, row);
            clamp(LAYERTHK[k], 0.1f, 1.0e9f);
        }
        NLAYER = n;
        if (NLAYER == 0) NLAYER = 1, LAYERRES[0] = 100.0f;
        LAYERTHK[static_cast<std::size_t>(NLAYER - 1)] = 1.0e9f;

        // The engine takes its windows from begin and end times: the edited
        // centres and widths give them.
        TWBEG.fill(MISSING);
        TWEND.fill(MISSING);
        for (int j = 0; j < NTIMES; ++j) quola_model::derive_window_times(static_cast<std::size_t>(j));
    }
    kit::WDialogSelect(kOwner, 109);
    kit::WDialogUnload();
    // The pages were loaded for this call only.
    for (int id : {107, 103, 106, 102}) {
        kit::WDialogSelect(kOwner, id);
        kit::WDialogUnload();
    }
    log_file::inqwinterror("EditModel 738");
}

}  // namespace quola_app
