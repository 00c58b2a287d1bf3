// The model editor: one modal dialog with four tab pages.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "common/file_util.h"
#include "common/held_digits.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "modelling/m1d_data.h"
#include "modelling/quola_app.h"
#include "modelling/quola_model.h"
#include "modelling/tem_data.h"

namespace quola_app {

using kit::control_kind;
using m1d_data::MISSING;
using m1d_data::model;
using m1d_data::MXLAYER;
using m1d_data::MXRX;
using m1d_data::MXTW;

namespace {

constexpr const char* kOwner = "quola";

const bool dlg102 = kit::register_dialog(kit::dlg(
    kOwner, 102, "General", 300, 170,
    {kit::ctl(1, control_kind::static_text, "Project", 8, 8, 60, 10),
     kit::ctl(1010, control_kind::edit, "Quola Modeling", 70, 6, 220, 12),
     kit::ctl(2, control_kind::static_text, "Line", 8, 24, 60, 10),
     kit::ctl(1011, control_kind::edit, "1", 70, 22, 100, 12),
     kit::ctl(3, control_kind::static_text, "Model Description", 8, 42, 80, 10),
     kit::ctl(6, control_kind::static_text, "(up to 128 characters a line; a save dates the first unless you fill it)",
              90, 42, 200, 10),
     kit::ctl(1015, control_kind::edit, "", 8, 54, 282, 12),
     kit::ctl(1012, control_kind::edit, "", 8, 68, 282, 12),
     kit::ctl(1013, control_kind::edit, "", 8, 82, 282, 12),
     kit::ctl(1014, control_kind::edit, "", 8, 96, 282, 12),
     kit::ctl(4, control_kind::static_text, "Length Units", 8, 118, 60, 10),
     kit::ctl(1016, control_kind::combo, "", 70, 116, 60, 60).list({"m", "km", "ft", "kft"}),
     kit::ctl(5, control_kind::static_text, "Model File Name", 8, 138, 60, 10),
     kit::ctl(1018, control_kind::edit, "", 70, 136, 220, 12)}));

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

// What a field or cell accepts: the editor brings the model into these
// ranges before the dialog opens and clamps what it reads back.
struct range {
    float lo, hi;
};
constexpr range kPlace{-9.9e7f, 9.9e8f};  // identifiers, coordinates, stations
constexpr range kWidth{1.0f, 99000.0f};
constexpr range kAzimuth{-360.0f, 360.0f};
constexpr range kRampFreq{0.001f, 1000.0f};
constexpr range kArea{0.1f, 1.0e9f};
constexpr range kTime{1.0e-4f, 1.0e4f};
constexpr range kResistivity{1.0e-9f, 1.0e9f};
constexpr range kThickness{0.1f, 1.0e9f};  // and relative permeability

void clamp(float& v, range r) {
    if (v < r.lo) v = r.lo;
    if (v > r.hi) v = r.hi;
}
bool within(float v, range r) { return v >= r.lo && v <= r.hi; }

// A value's field or cell shows every digit the value holds (the display
// format's digits at least): Continue reads back what is shown, so a value
// the user did not touch keeps its digits (80.125 m is not cut to 80.1).
std::string shown(float v, std::string_view f) { return held_digits::format_for(v, f); }

// The real fields of page 106, "Tx".
struct real_field {
    int id;
    float model::*v;
    range r;
    const char* f;  // display format
};
constexpr real_field kTxFields[] = {
    {1026, &model::TXID, kPlace, "(F12.1)"},         {1027, &model::TXCX, kPlace, "(F12.1)"},
    {1028, &model::TXCY, kPlace, "(F12.1)"},         {1030, &model::TXDX, kWidth, "(F12.1)"},
    {1031, &model::TXDY, kWidth, "(F12.1)"},         {1048, &model::XAZM, kAzimuth, "(F12.1)"},
    {1034, &model::TXRAMP, kRampFreq, "(1P,G10.3E1)"}, {1037, &model::TXFREQ, kRampFreq, "(1P,G10.3E1)"},
};

// The text fields of page 102, "General": the model's text, what a model
// file keeps of it (the reader's lengths) and how a box names the field.
// The description shows the file's four header lines; the first is the
// line a save dates unless the user writes one there (then it is kept).
struct text_field {
    int id;
    std::string& (*text)(model&);
    std::size_t keeps;
    const char* name;
};
const text_field kTextFields[] = {
    {1010, [](model& m) -> std::string& { return m.PROJECT; }, 128, "The Project"},
    {1011, [](model& m) -> std::string& { return m.LINE; }, 16, "The Line"},
    {1015, [](model& m) -> std::string& { return m.HEADER[0]; }, 128, "The Model Description's first line"},
    {1012, [](model& m) -> std::string& { return m.HEADER[1]; }, 128, "The Model Description's second line"},
    {1013, [](model& m) -> std::string& { return m.HEADER[2]; }, 128, "The Model Description's third line"},
    {1014, [](model& m) -> std::string& { return m.HEADER[3]; }, 128, "The Model Description's fourth line"},
};

// The receiver grid's columns (1019), in order.
constexpr std::array<std::array<float, MXRX> model::*, 4> kRxColumns = {&model::SRX, &model::XRX, &model::YRX,
                                                                       &model::ZRX};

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

// ---- before the dialog: the model in the dialog's ranges, packed ----

void clamp_scalars(model& md) {
    for (const real_field& f : kTxFields)
        if (f.v != &model::XAZM) clamp(md.*f.v, f.r);
    md.XAZM = std::fmod(md.XAZM, 360.0f);
    clamp(md.RXAREA, kArea);
}

// Windows inside the accepted times move to the front with their widths
// (at most half the centre); at least one window is kept.
void pack_windows(model& md) {
    int kept = 0;
    for (int j = 0; j < MXTW; ++j) {
        const auto s = static_cast<std::size_t>(j);
        if (!within(md.WTIME[s], kTime)) continue;
        const auto k = static_cast<std::size_t>(kept++);
        md.WTIME[k] = md.WTIME[s];
        md.WWIDTH[k] = md.WWIDTH[s];
        clamp(md.WWIDTH[k], {0.0f, md.WTIME[k] / 2.0f});
    }
    md.NTIMES = std::min(md.NTIMES, kept);
    if (md.NTIMES <= 0) md.NTIMES = 1, md.WTIME[0] = 1.0f, md.WWIDTH[0] = 0.0f;
    for (int j = md.NTIMES; j < MXTW; ++j)
        md.WTIME[static_cast<std::size_t>(j)] = md.WWIDTH[static_cast<std::size_t>(j)] = MISSING;
}

// Receivers whose four values are all in range move to the front together.
void pack_receivers(model& md) {
    int kept = 0;
    for (int i = 0; i < MXRX; ++i) {
        const auto s = static_cast<std::size_t>(i);
        bool all = true;
        for (auto col : kRxColumns) all = all && within((md.*col)[s], kPlace);
        if (!all) continue;
        const auto k = static_cast<std::size_t>(kept++);
        for (auto col : kRxColumns) (md.*col)[k] = (md.*col)[s];
    }
    md.NRX = std::min(md.NRX, kept);
    if (md.NRX <= 0) md.NRX = 1, md.SRX[0] = 1.0f, md.XRX[0] = md.YRX[0] = md.ZRX[0] = 0.0f;
    for (int i = md.NRX; i < MXRX; ++i)
        for (auto col : kRxColumns) (md.*col)[static_cast<std::size_t>(i)] = MISSING;
}

// Layers row by row, so that no layer takes another's properties: a layer
// without a usable resistivity is dropped whole, one without a usable
// thickness above the last becomes the half-space.
void pack_layers(model& md) {
    int n = 0;
    const int nl = std::clamp(md.NLAYER, 1, MXLAYER);
    for (int i = 0; i < nl; ++i) {
        const auto s = static_cast<std::size_t>(i);
        if (!within(md.LAYERRES[s], kResistivity)) continue;
        const auto k = static_cast<std::size_t>(n++);
        md.LAYERRES[k] = md.LAYERRES[s];
        md.LAYERMUR[k] = within(md.LAYERMUR[s], kThickness) ? md.LAYERMUR[s] : 1.0f;
        md.LAYERTHK[k] = md.LAYERTHK[s];
        if (i < nl - 1 && !within(md.LAYERTHK[s], kThickness)) break;
    }
    md.NLAYER = n;
    if (md.NLAYER <= 0) md.NLAYER = 1, md.LAYERRES[0] = 100.0f, md.LAYERMUR[0] = 1.0f;
    for (int i = md.NLAYER; i < MXLAYER; ++i) md.LAYERRES[static_cast<std::size_t>(i)] = MISSING;
    for (int i = md.NLAYER; i < MXLAYER; ++i) md.LAYERMUR[static_cast<std::size_t>(i)] = 1.0f;
    for (int i = md.NLAYER - 1; i < MXLAYER; ++i) md.LAYERTHK[static_cast<std::size_t>(i)] = MISSING;
}

// ---- the pages filled ----

void fill_general(model& md, const std::string& sName, int32_t ILENUNIT) {
    kit::WDialogLoad(kOwner, 102);
    log_file::inqwinterror("EditModel 476");
    for (const text_field& f : kTextFields) kit::WDialogPutString(f.id, str_util::trim_right(f.text(md)));
    // A date of an earlier save is shown as it stands: the next save renews it.
    if (quola_model::is_save_stamp(md.HEADER[0])) kit::WDialogFieldState(1015, 2);
    kit::WDialogPutMenu(1016, {"m", "ft"}, 2, ILENUNIT);
    kit::WDialogPutString(1018, str_util::trim_right(sName));
    log_file::inqwinterror("EditModel 485");
}

void fill_tx(const model& md) {
    kit::WDialogLoad(kOwner, 106);
    log_file::inqwinterror("EditModel 489");
    for (const real_field& f : kTxFields) kit::WDialogRangeReal(f.id, f.r.lo, f.r.hi);
    log_file::inqwinterror("EditModel 499");
    for (const real_field& f : kTxFields) kit::WDialogPutReal(f.id, md.*f.v, shown(md.*f.v, f.f));
    log_file::inqwinterror("EditModel 509");
}

void fill_rx(const model& md) {
    kit::WDialogLoad(kOwner, 103);
    log_file::inqwinterror("EditModel 513");
    kit::WDialogClearField(1024);
    kit::WDialogClearField(1019);
    kit::WDialogRangeReal(1025, kArea.lo, kArea.hi);
    log_file::inqwinterror("EditModel 524");
    kit::WDialogPutReal(1025, md.RXAREA, shown(md.RXAREA, "(1P,G10.4)"));
    for (int j = 1; j <= md.NTIMES; ++j) {
        const float tc = md.WTIME[static_cast<std::size_t>(j - 1)], tw = md.WWIDTH[static_cast<std::size_t>(j - 1)];
        kit::WGridPutCellReal(1024, 1, j, tc, shown(tc, "(1P,G10.4)"));
        kit::WGridPutCellReal(1024, 2, j, tw, shown(tw, "(1P,G10.4)"));
    }
    log_file::inqwinterror("EditModel 530");
    for (int i = 1; i <= md.NRX; ++i)
        for (int c = 1; c <= 4; ++c) {
            const float v = (md.*kRxColumns[static_cast<std::size_t>(c - 1)])[static_cast<std::size_t>(i - 1)];
            kit::WGridPutCellReal(1019, c, i, v, shown(v, "(F12.1)"));
        }
    log_file::inqwinterror("EditModel 537");
}

void fill_layers(const model& md) {
    kit::WDialogLoad(kOwner, 107);
    log_file::inqwinterror("EditModel 541");
    kit::WDialogClearField(1039);
    kit::WGridStateCell(1039, 4, 1, 2);
    log_file::inqwinterror("EditModel 548");
    float depth = 0.0f;
    for (int i = 1; i <= MXLAYER; ++i) {
        const auto s = static_cast<std::size_t>(i - 1);
        if (within(md.LAYERRES[s], kResistivity))
            kit::WGridPutCellReal(1039, 1, i, md.LAYERRES[s], shown(md.LAYERRES[s], "(1P,G10.4)"));
        if (within(md.LAYERTHK[s], kThickness)) {
            kit::WGridPutCellReal(1039, 2, i, md.LAYERTHK[s], shown(md.LAYERTHK[s], "(F12.1)"));
            depth += md.LAYERTHK[s];
            kit::WGridPutCellReal(1039, 3, i, depth, "(F12.1)");
        }
        if (i <= md.NLAYER) kit::WGridPutCellReal(1039, 4, i, md.LAYERMUR[s], shown(md.LAYERMUR[s], "(1P,G10.4)"));
    }
    log_file::inqwinterror("EditModel 563");
}

// ---- the dialog ----

// The first text field whose text is longer than a model file keeps, as a
// box says it; empty when every text fits.
std::string text_too_long() {
    kit::WDialogSelect(kOwner, 102);
    for (const text_field& f : kTextFields) {
        std::string s;
        kit::WDialogGetString(f.id, s);
        if (!read_ok()) continue;
        const std::size_t n = str_util::trim_right(s).size();
        if (n > f.keeps)
            return std::string(f.name) + " holds " + std::to_string(n) + " characters; a model file keeps " +
                   std::to_string(f.keeps) + ".\rShorten it and press Continue again, or Cancel the edit.";
    }
    return {};
}

// Shows dialog 109 until it is left by any exit but a Continue with a text
// the model file cannot keep whole (that one is named in a box and the
// dialog comes back); the exit it was left by.
int32_t show_editor() {
    kit::WDialogLoad(kOwner, 109);
    log_file::inqwinterror("EditModel 567");
    for (;;) {
        kit::WDialogShow(-1, -1, 0, kit::show_modal);
        log_file::inqwinterror("EditModel 569");
        const int32_t exit = kit::WInfoDialog(1);
        if (exit != 1041) return exit;
        const std::string sTooLong = text_too_long();
        if (sTooLong.empty()) return exit;
        kit::WMessageBox(kit::box_ok, kit::icon_attention, 1, sTooLong, "Edit Model Parameters");
        kit::WDialogSelect(kOwner, 109);
    }
}

// ---- Continue: the pages read back ----

void read_general(model& md, const std::string& sDir, std::string& sModFile) {
    kit::WDialogSelect(kOwner, 102);
    log_file::inqwinterror("EditModel 578");
    for (const text_field& f : kTextFields) {
        std::string s;
        kit::WDialogGetString(f.id, s);
        if (read_ok()) f.text(md) = str_util::trim_right(s);
    }
    int32_t unit = 0;
    kit::WDialogGetMenu(1016, unit);
    if (read_ok() && unit >= 1 && unit <= 2)
        md.LENGTHUNITS = std::string(modelling::tem_data::SLENUNIT[static_cast<std::size_t>(unit - 1)]);
    std::string name;
    kit::WDialogGetString(1018, name);
    if (read_ok()) sModFile = std::string(str_util::trim(sDir)) + std::string(str_util::trim(name));
}

void read_tx(model& md) {
    kit::WDialogSelect(kOwner, 106);
    log_file::inqwinterror("EditModel 602");
    for (const real_field& f : kTxFields) get_real(f.id, md.*f.v);
}

// The arrays behind the grids are missing first, so rows not taken leave no
// trace; empty grids give one window (1 ms, no width) and one receiver
// (station 1 at 0, 0, 0).
void read_rx(model& md) {
    kit::WDialogSelect(kOwner, 103);
    log_file::inqwinterror("EditModel 622");
    md.WTIME.fill(MISSING);
    md.WWIDTH.fill(MISSING);
    for (auto col : kRxColumns) (md.*col).fill(MISSING);
    get_real(1025, md.RXAREA);
    int n = 0;
    for (int row = 1; row <= MXTW; ++row) {
        if (!cell_has_value(1024, 1, row) || !cell_has_value(1024, 2, row)) continue;
        const auto k = static_cast<std::size_t>(n++);
        md.WTIME[k] = cell(1024, 1, row);
        clamp(md.WTIME[k], kTime);
        md.WWIDTH[k] = cell(1024, 2, row);
        clamp(md.WWIDTH[k], {0.0f, md.WTIME[k] / 2.0f});
    }
    md.NTIMES = n;
    if (md.NTIMES == 0) md.NTIMES = 1, md.WTIME[0] = 1.0f, md.WWIDTH[0] = 0.0f;
    log_file::inqwinterror("EditModel 645");
    n = 0;
    for (int row = 1; row <= MXRX; ++row) {
        bool all = true;
        for (int c = 1; c <= 4; ++c) all = all && cell_has_value(1019, c, row);
        if (!all) continue;
        const auto k = static_cast<std::size_t>(n++);
        for (int c = 0; c < 4; ++c) {
            float& v = (md.*kRxColumns[static_cast<std::size_t>(c)])[k];
            v = cell(1019, c + 1, row);
            clamp(v, kPlace);
        }
    }
    md.NRX = n;
    if (md.NRX == 0) md.NRX = 1, md.SRX[0] = 1.0f, md.XRX[0] = md.YRX[0] = md.ZRX[0] = 0.0f;
    log_file::inqwinterror("EditModel 670");
}

// Layers row by row: a row with a resistivity is the next layer, with the
// permeability and thickness of the same row; the first layer row without a
// thickness is the half-space and the rows below it are not read.
void read_layers(model& md) {
    kit::WDialogSelect(kOwner, 107);
    log_file::inqwinterror("EditModel 682");
    md.LAYERRES.fill(MISSING);
    md.LAYERTHK.fill(MISSING);
    md.LAYERMUR.fill(1.0f);
    int n = 0;
    for (int row = 1; row <= MXLAYER; ++row) {
        if (!cell_has_value(1039, 1, row)) continue;
        const auto k = static_cast<std::size_t>(n++);
        md.LAYERRES[k] = cell(1039, 1, row);
        clamp(md.LAYERRES[k], kResistivity);
        if (k > 0 && cell_has_value(1039, 4, row)) {
            md.LAYERMUR[k] = cell(1039, 4, row);
            clamp(md.LAYERMUR[k], kThickness);
        }
        if (!cell_has_value(1039, 2, row)) break;  // the half-space
        md.LAYERTHK[k] = cell(1039, 2, row);
        clamp(md.LAYERTHK[k], kThickness);
    }
    md.NLAYER = n;
    if (md.NLAYER == 0) md.NLAYER = 1, md.LAYERRES[0] = 100.0f;
    md.LAYERTHK[static_cast<std::size_t>(md.NLAYER - 1)] = 1.0e9f;
}

// The engine takes its windows from begin and end times: the edited centres
// and widths give them.
void derive_windows(model& md) {
    md.TWBEG.fill(MISSING);
    md.TWEND.fill(MISSING);
    for (int j = 0; j < md.NTIMES; ++j) quola_model::derive_window_times(md, static_cast<std::size_t>(j));
}

void unload_pages() {
    kit::WDialogSelect(kOwner, 109);
    kit::WDialogUnload();
    // The pages were loaded for this call only.
    for (int id : {107, 103, 106, 102}) {
        kit::WDialogSelect(kOwner, id);
        kit::WDialogUnload();
    }
}

}  // namespace

void editmodel(model& md, std::string& sModFile, int32_t& status) {
    status = 0;
    const auto idir = static_cast<std::size_t>(std::max(0, file_util::index_filedir(sModFile)));
    const std::string sDir = sModFile.substr(0, std::min(idir, sModFile.size()));
    const std::string sName = idir < sModFile.size() ? sModFile.substr(idir) : std::string();
    log_file::inqwinterror("EditModel 375");
    const int32_t ILENUNIT = m1d_data::check_lunit(md.LENGTHUNITS);
    register_length_pages(std::string(str_util::trim(md.LENGTHUNITS)));

    clamp_scalars(md);
    pack_windows(md);
    pack_receivers(md);
    pack_layers(md);

    fill_general(md, sName, ILENUNIT);
    fill_tx(md);
    fill_rx(md);
    fill_layers(md);

    const int32_t exit = show_editor();
    if (exit == 1042) status = 1;
    if (exit == 1041) {
        read_general(md, sDir, sModFile);
        read_tx(md);
        read_rx(md);
        read_layers(md);
        derive_windows(md);
    }
    unload_pages();
    log_file::inqwinterror("EditModel 738");
}

}  // namespace quola_app
