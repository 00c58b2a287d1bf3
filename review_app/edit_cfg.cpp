// The survey-configuration dialog with its own message loop: fields are
// read back after every change, and stored only on Continue.
#include "review_app/edit_cfg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/small_functions.h"
#include "common/str_util.h"
#include "kit/core/boxes.h"
#include "kit/core/codes.h"
#include "kit/core/dialogs.h"
#include "kit/core/error.h"
#include "kit/core/messages.h"
#include "metadata/mdp_data.h"
#include "metadata/rx_mdata.h"
#include "review_plots/review_store.h"
#include "review_plots/tmd_data.h"
#include "review_plots/txw_file.h"
#include "screen/dialog_numbers.h"

namespace review_app {

namespace {

constexpr int kCfg = 103;
constexpr int kJobName = 1025, kJobArea = 1069, kJobFor = 1026, kJobBy = 1027, kJobNumber = 1039, kJobDate = 1029,
              kLineName = 1028, kLineNumber = 1051, kLineAzm = 1049, kVkrBeg = 1030, kVkrInc = 1031, kBeg = 1032,
              kInc = 1056, kArray = 1054, kUnit = 1040, kSizeX = 1045, kSizeY = 1046, kCenE = 1047, kCenN = 1048,
              kTurns = 1101, kUseTxw = 1105, kTxwName = 1106, kSelTxw = 1107, kAreas = 1038, kXazm = 1096,
              kZPos = 1097, kYazm = 1098, kContinue = 1009, kCancel = 1010;

const std::vector<std::string> kArrays{"FXL", "MVL", "INL", "COL", "LOT", "CNT"};
const std::vector<std::string> kUnits{"m", "ft"};
const std::vector<std::string> kZ{"up", "down"};

void register_dialog_103() {
    static const bool done = [] {
        using K = kit::control_kind;
        auto lbl = [](int id, const char* t, int x, int y, int w = 60) {
            return kit::ctl(id, K::static_text, t, x, y, w, 8);
        };
        auto grid = kit::grid_ctl(kAreas, {kit::col("Area m^2", K::real, 50)}, 3)
                        .at(200, 154, 90, 46)
                        .labelled_rows({"X", "Y", "Z"});
        auto t = kit::dlg(
            "veltris", kCfg, "Verify TEM survey configuration", 300, 250,
            {lbl(2001, "Job Name", 6, 8), kit::ctl(kJobName, K::edit, "", 70, 6, 220, 12),
             lbl(2002, "Job Area", 6, 22), kit::ctl(kJobArea, K::edit, "", 70, 20, 220, 12),
             lbl(2003, "Job For", 6, 36), kit::ctl(kJobFor, K::edit, "", 70, 34, 220, 12),
             lbl(2004, "Job By", 6, 50), kit::ctl(kJobBy, K::edit, "", 70, 48, 220, 12),
             lbl(2005, "Job Number", 6, 64), kit::ctl(kJobNumber, K::edit, "", 70, 62, 70, 12),
             lbl(2006, "Job Date", 150, 64), kit::ctl(kJobDate, K::edit, "", 200, 62, 90, 12),
             lbl(2007, "Line Name", 6, 78), kit::ctl(kLineName, K::edit, "", 70, 76, 70, 12),
             lbl(2008, "Line Number", 150, 78), kit::ctl(kLineNumber, K::double_real, "", 200, 76, 90, 12),
             lbl(2009, "Line Azimuth", 6, 92), kit::ctl(kLineAzm, K::real, "", 70, 90, 70, 12),
             lbl(2028, "deg", 143, 92, 20),
             lbl(2010, "Station Number Rescaling", 6, 106, 100), lbl(2011, "Stn #", 6, 118),
             lbl(2012, "Beginning", 70, 118), lbl(2013, "Increment", 135, 118), lbl(2014, "VKR", 6, 132),
             kit::ctl(kVkrBeg, K::double_real, "", 70, 130, 60, 12),
             kit::ctl(kVkrInc, K::double_real, "", 135, 130, 60, 12), lbl(2015, "Rescaled", 6, 146),
             kit::ctl(kBeg, K::double_real, "", 70, 144, 60, 12), kit::ctl(kInc, K::double_real, "", 135, 144, 60, 12),
             lbl(2016, "TEM Array", 6, 162), kit::ctl(kArray, K::combo).at(70, 160, 50, 80),
             kit::ctl(kUnit, K::combo).at(130, 160, 40, 40), lbl(2017, "Tx Loop", 6, 176),
             lbl(2018, "X = along line", 70, 176), lbl(2019, "Y = across line", 130, 176), lbl(2020, "Size", 6, 190),
             kit::ctl(kSizeX, K::real, "", 70, 188, 50, 12), kit::ctl(kSizeY, K::real, "", 130, 188, 50, 12),
             lbl(2021, "Center", 6, 204), kit::ctl(kCenE, K::double_real, "", 70, 202, 50, 12),
             kit::ctl(kCenN, K::double_real, "", 130, 202, 50, 12), lbl(2022, "# Turns", 6, 218),
             kit::ctl(kTurns, K::spin, "1", 70, 216, 40, 12), kit::ctl(kUseTxw, K::check_box, "Use *.Txw File", 120, 218, 60, 10),
             kit::ctl(kTxwName, K::edit, "", 180, 216, 60, 12, kit::ctl_read_only),
             kit::ctl(kSelTxw, K::push_button, "Select *.Txw", 244, 216, 50, 12),
             lbl(2023, "Rx Loop/Coil", 200, 144), grid, lbl(2024, "Default EM Cmp Orientation", 200, 92, 95),
             lbl(2025, "X Azimuth", 200, 104, 48), kit::ctl(kXazm, K::real, "", 250, 102, 28, 12),
             lbl(2029, "deg", 280, 104, 16),
             lbl(2026, "Z Positive", 200, 118, 48), kit::ctl(kZPos, K::combo).at(250, 116, 40, 30),
             lbl(2027, "=> Y Azimuth", 200, 132, 48), kit::ctl(kYazm, K::real, "", 250, 130, 28, 12, kit::ctl_disabled),
             lbl(2030, "deg", 280, 132, 16),
             kit::ctl(kContinue, K::default_button, "Continue", 70, 234, 60, 14),
             kit::ctl(kCancel, K::push_button, "Cancel", 170, 234, 60, 14)},
            kContinue, kCancel);
        return kit::register_dialog(std::move(t));
    }();
    (void)done;
}
// Registered as the program starts too, with its other resources.
const bool register_dialog_103_at_start = (register_dialog_103(), true);

bool read_ok() { return kit::InfoError(kit::ErrorCode) == 0; }

template <class T, class Get>
void take(Get get, int id, T& v) {
    T x = v;
    get(id, x);
    if (read_ok()) v = x;
}

float mod360(float a, float add) { return std::fmod(a + add, 360.0f); }
float unit_factor(int32_t u) { return u == 2 ? 0.3048f : 1.0f; }
bool has_centre(const tmd_data::TemSurvey& w) { return w.iTemArray == 1 || w.iTemArray == 5; }
std::string name_of(const std::string& p) { return std::filesystem::path(p).filename().string().substr(0, 64); }

using survey = tmd_data::TemSurvey;

// The dialog's text fields: control, survey member, longest text kept.
struct text_field {
    int id;
    std::string survey::*member;
    std::size_t width;
};
const std::array<text_field, 7> kTexts{{{kJobName, &survey::sJobName, 128},
                                        {kJobArea, &survey::sJobArea, 128},
                                        {kJobFor, &survey::sJobFor, 128},
                                        {kJobBy, &survey::sJobBy, 128},
                                        {kJobNumber, &survey::sJobNumber, 16},
                                        {kJobDate, &survey::sJobDate, 16},
                                        {kLineName, &survey::sLineName, 16}}};
// Its station-numbering fields: control, member, format shown.
struct number_field {
    int id;
    double survey::*member;
    const char* format;
};
const std::array<number_field, 4> kStations{{{kVkrBeg, &survey::dStnVkrBeg, "(F12.1)"},
                                             {kVkrInc, &survey::dStnVkrInc, "(F12.2)"},
                                             {kBeg, &survey::dStnBeg, "(F12.1)"},
                                             {kInc, &survey::dStnInc, "(F12.2)"}}};
// Its menus: control, choices, survey member (Z positive is the dialog's own).
struct menu_field {
    int id;
    const std::vector<std::string>* choices;
    int32_t survey::*member;
};
const std::array<menu_field, 2> kMenus{{{kArray, &kArrays, &survey::iTemArray}, {kUnit, &kUnits, &survey::iLengthUnit}}};

// What the dialog edits: a copy of the survey record, the coil area of each
// axis and the receivers' X azimuth. The number fields remember what they
// showed: a field left as it was keeps every digit of its value (a coil's
// 156.25 m^2 shown as 156.2, a loop side of 100.125 m shown as 100.13).
// An axis shows one area, its last transient's: only an area the user
// typed goes to every transient of the axis, so that a line whose coils
// differ keeps each transient's own.
struct cfg_edit {
    survey w;
    std::array<float, 3> fCmpArea{};
    std::array<bool, 3> bAreaTyped{};
    float fXazm = 0.0f;
    int32_t iZPositive = 1;
    dialog_numbers::fields numbers;
    std::array<std::string, 3> sAreaShown;
    std::array<float, 3> fAreaShown{};
};

cfg_edit start_edit(review_plots::review_store& rs, int32_t iZPositive) {
    auto& tmd = rs.tmd_data;
    cfg_edit e;
    survey& w = e.w;
    w = tmd.hTemSurvey;
    w.iTemArray = std::clamp(w.iTemArray, 1, 6);
    w.iLengthUnit = std::clamp(w.iLengthUnit, 1, 2);
    w.fLineAzimuth = mod360(w.fLineAzimuth, 360.0f);
    w.NTxTurn = std::clamp(w.NTxTurn, 1, 1024);
    for (auto& l : w.fTxLength) l = std::clamp(l, 1.0E-9f, 1.0E9f);
    // An axis without data shows the coil area the survey information gives
    // (the rule of the inversion front end's dialog too).
    for (int32_t k = 0; k < 3; ++k) e.fCmpArea[static_cast<std::size_t>(k)] = rx_mdata::coil_area(mdp_data::MdRx, k);
    for (int32_t i = 0; i < tmd.NTrn; ++i) {
        const auto& t = tmd.hTrn[static_cast<std::size_t>(i)];
        if (t.fRxArea > 0.0f) e.fCmpArea[static_cast<std::size_t>((std::clamp(t.iRxCmp, 1, 9) - 1) % 3)] = t.fRxArea;
    }
    for (auto& a : e.fCmpArea) a = std::clamp(a, rx_mdata::kAreaMin, rx_mdata::kAreaMax);
    e.fAreaShown = e.fCmpArea;
    e.fXazm = w.fRxHPR[0] > -360.0f ? mod360(w.fRxHPR[0], 360.0f) : w.fLineAzimuth;
    e.iZPositive = std::clamp(iZPositive, 1, 2);
    return e;
}

// Only a fixed loop has a centre: the fields of another array are blank
// (greyed), not a centre of 0.
void put_centre(cfg_edit& e) {
    for (std::size_t k = 0; k < 2; ++k) {
        const int id = k == 0 ? kCenE : kCenN;
        if (has_centre(e.w)) e.numbers.put_double(id, e.w.dTxXYZC[k], "(F12.1)");
        else e.numbers.blank(id);
    }
}

void put_loop(cfg_edit& e) {
    // Two decimals shown; a side left as shown keeps its value, and one
    // typed carries the area.
    e.numbers.put_real(kSizeX, e.w.fTxLength[0] / unit_factor(e.w.iLengthUnit), "(F12.2)");
    e.numbers.put_real(kSizeY, e.w.fTxLength[1] / unit_factor(e.w.iLengthUnit), "(F12.2)");
    put_centre(e);
}

void fill_dialog(cfg_edit& e) {
    const survey& w = e.w;
    for (const text_field& f : kTexts) kit::WDialogPutString(f.id, str_util::cut(w.*f.member, f.width));
    for (const menu_field& m : kMenus)
        kit::WDialogPutMenu(m.id, *m.choices, static_cast<int>(m.choices->size()), w.*m.member);
    // A line without a number shows none (0 is what no source gave).
    if (w.dLineNumber != 0.0) e.numbers.put_double(kLineNumber, w.dLineNumber, "(F12.1)");
    else e.numbers.blank(kLineNumber);
    e.numbers.put_real(kLineAzm, w.fLineAzimuth, "(F12.1)");
    for (const number_field& f : kStations) e.numbers.put_double(f.id, w.*f.member, f.format);
    put_loop(e);
    kit::WDialogPutInteger(kTurns, w.NTxTurn);
    kit::WDialogPutCheckBox(kUseTxw, iintlog(w.bTxwFile));
    kit::WDialogPutString(kTxwName, name_of(w.sTxwFile));
    for (int r = 1; r <= 3; ++r) {
        kit::WGridPutCellReal(kAreas, 1, r, e.fCmpArea[static_cast<std::size_t>(r - 1)], "(1P,G12.4E1)");
        kit::WGridGetCellString(kAreas, 1, r, e.sAreaShown[static_cast<std::size_t>(r - 1)]);
    }
    e.numbers.put_real(kXazm, e.fXazm, "(F12.1)");
    kit::WDialogPutMenu(kZPos, kZ, 2, e.iZPositive);
}

// Every field read back into the edit.
void read_fields(cfg_edit& e) {
    survey& w = e.w;
    for (const text_field& f : kTexts) {
        std::string x;
        kit::WDialogGetString(f.id, x);
        if (read_ok()) w.*f.member = x.substr(0, std::min(x.size(), f.width));
    }
    const auto menu = [](int id, int32_t& v) { kit::WDialogGetMenu(id, v); };
    for (const menu_field& m : kMenus) take(menu, m.id, w.*m.member);
    w.iTemArray = std::clamp(w.iTemArray, 1, 6);
    w.iLengthUnit = std::clamp(w.iLengthUnit, 1, 2);
    e.numbers.take_double(kLineNumber, w.dLineNumber);
    e.numbers.take_real(kLineAzm, w.fLineAzimuth);
    for (const number_field& f : kStations) e.numbers.take_double(f.id, w.*f.member);
    for (std::size_t k = 0; k < 2; ++k) {
        const float shown = w.fTxLength[k] / unit_factor(w.iLengthUnit);
        float v = shown;
        e.numbers.take_real(k == 0 ? kSizeX : kSizeY, v);
        if (v != shown) w.fTxLength[k] = v * unit_factor(w.iLengthUnit);
    }
    if (has_centre(w)) {
        e.numbers.take_double(kCenE, w.dTxXYZC[0]);
        e.numbers.take_double(kCenN, w.dTxXYZC[1]);
    }
    take([](int id, int32_t& v) { kit::WDialogGetInteger(id, v); }, kTurns, w.NTxTurn);
    int32_t iUse = iintlog(w.bTxwFile);
    take([](int id, int32_t& v) { kit::WDialogGetCheckBox(id, v); }, kUseTxw, iUse);
    w.bTxwFile = blogint(iUse);
    for (int r = 1; r <= 3; ++r) {
        const auto k = static_cast<std::size_t>(r - 1);
        std::string text;
        kit::WGridGetCellString(kAreas, 1, r, text);
        if (read_ok() && text == e.sAreaShown[k]) {
            // As shown (again): nothing of the axis changes.
            e.fCmpArea[k] = e.fAreaShown[k];
            e.bAreaTyped[k] = false;
            continue;
        }
        float a = 0.0f;
        kit::WGridGetCellReal(kAreas, 1, r, a);
        // An area out of the range every reader takes is not taken.
        if (read_ok() && rx_mdata::area_in_range(a)) {
            e.fCmpArea[k] = a;
            e.bAreaTyped[k] = true;
        }
    }
    e.numbers.take_real(kXazm, e.fXazm);
    take(menu, kZPos, e.iZPositive);
    e.iZPositive = std::clamp(e.iZPositive, 1, 2);
}

// "Select *.Txw": a loop file gives the loop's centre and sides.
void select_txw(review_plots::review_store& rs, cfg_edit& e, int32_t& istatus) {
    survey& w = e.w;
    w.sTxwFile.clear();
    std::string sName;
    kit::WSelectFile("Select txw file|*.txw|", 130, sName, "Select optional Tx wire endpoints file");
    if (kit::WInfoDialog(kit::ExitButtonCommon) == 1) {
        w.bTxwFile = true;
        w.sTxwFile = sName;
        txw_file::txw_read(rs.txw_file, w.sTxwFile, false, istatus, log_file::shown);
        if (istatus == 0 && rs.txw_file.NTxw > 0) {
            w.dTxXYZC = rs.txw_file.hTxw[0].dTxUTMC;
            int32_t ierr = 0;
            txw_file::txw_get_length(rs.txw_file, rs.txw_file.hTxw[0], w.fLineAzimuth, w.fTxLength, ierr,
                                     log_file::shown);
        }
        put_loop(e);
    } else {
        w.bTxwFile = false;
        w.sTxwFile.clear();
    }
    kit::WDialogPutCheckBox(kUseTxw, iintlog(w.bTxwFile));
    kit::WDialogPutString(kTxwName, name_of(w.sTxwFile));
}

// The dialog's own message loop: fields are read after every change (the
// Y azimuth and the centre fields follow at once) and on Continue. Status 0
// Continue, 2 Cancel, 3 a close request.
int32_t run_dialog(review_plots::review_store& rs, cfg_edit& e) {
    int32_t istatus = 0;
    bool bReadDialog = false, bExitDialog = false, bCentreShown = has_centre(e.w);
    while (true) {
        kit::WDialogSelect("veltris", kCfg);
        const float fYazm = e.iZPositive == 1 ? mod360(e.fXazm, 630.0f) : mod360(e.fXazm, 450.0f);
        kit::WDialogPutReal(kYazm, fYazm, "(F12.1)");
        const bool bCentre = has_centre(e.w);
        if (bCentre != bCentreShown) put_centre(e);
        bCentreShown = bCentre;
        kit::WDialogFieldState(kCenE, bCentre ? 1 : 0);
        kit::WDialogFieldState(kCenN, bCentre ? 1 : 0);
        if (bReadDialog) {
            bReadDialog = false;
            read_fields(e);
            if (!bExitDialog) continue;
        }
        if (bExitDialog) return istatus;
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_close) return 3;
        if (type == kit::msg_field_changed) bReadDialog = true;
        if (type != kit::msg_button) continue;
        if (msg.VALUE1 == kContinue) {
            istatus = 0;
            bReadDialog = bExitDialog = true;
        } else if (msg.VALUE1 == kCancel) {
            return 2;
        } else if (msg.VALUE1 == kSelTxw) {
            select_txw(rs, e, istatus);
        }
    }
}

// Continue: the edit into the survey record, the coil area typed into
// every transient of its axis (one left as shown changes none), and the
// metadata records.
void store_edit(review_plots::review_store& rs, cfg_edit& e) {
    auto& tmd = rs.tmd_data;
    survey& w = e.w;
    for (int32_t i = 0; i < tmd.NTrn; ++i) {
        auto& t = tmd.hTrn[static_cast<std::size_t>(i)];
        const auto k = static_cast<std::size_t>((std::clamp(t.iRxCmp, 1, 9) - 1) % 3);
        // One without an area takes its axis's, shown to the user for it.
        if (e.bAreaTyped[k] || !rx_mdata::area_in_range(t.fRxArea)) t.fRxArea = e.fCmpArea[k];
    }
    w.fRxHPR = {e.fXazm, 0.0f, e.iZPositive == 1 ? 0.0f : 180.0f};
    w.fTxHPR = {w.fLineAzimuth, w.fRxHPR[1], w.fRxHPR[2]};
    auto& s = tmd.hTemSurvey;
    for (const text_field& f : kTexts) s.*f.member = w.*f.member;
    for (const menu_field& m : kMenus) s.*m.member = w.*m.member;
    for (const number_field& f : kStations) s.*f.member = w.*f.member;
    s.dLineNumber = w.dLineNumber;
    s.fLineAzimuth = w.fLineAzimuth;
    s.NTxTurn = w.NTxTurn;
    // Sides the user changed carry the area with them (a side counts as
    // changed when it moved by more than the rounding of its field); the
    // area of a loop file, if one is used, is set from it below.
    const float step = 0.005f * unit_factor(w.iLengthUnit);
    const bool resized = std::fabs(w.fTxLength[0] - s.fTxLength[0]) > step + 1.0E-6f * std::fabs(s.fTxLength[0]) ||
                         std::fabs(w.fTxLength[1] - s.fTxLength[1]) > step + 1.0E-6f * std::fabs(s.fTxLength[1]);
    if (resized) s.fTxArea = w.fTxLength[0] * w.fTxLength[1];
    s.fTxLength = w.fTxLength;
    s.fTxHPR = w.fTxHPR;
    s.dTxXYZC = w.dTxXYZC;
    s.fRxHPR = w.fRxHPR;
    s.bTxwFile = w.bTxwFile;
    s.sTxwFile = w.sTxwFile;
    int32_t ierr = 0;
    if (has_centre(s) && s.bTxwFile) tmd_data::tmd_txutmc_from_htxw(rs.tmd_data, rs.txw_file, ierr, log_file::shown);
    tmd_data::tmd_survey_to_md(rs.tmd_data, ierr);
}

}  // namespace

void edit_cfg(review_plots::review_store& rs, int32_t& iZPositive, int32_t& istatus) {
    log_file::inqwinterror();
    register_dialog_103();
    cfg_edit e = start_edit(rs, iZPositive);
    kit::WDialogLoad("veltris", kCfg);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    fill_dialog(e);
    kit::WDialogShow(-1, -1, 0, kit::show_modeless);
    log_file::inqwinterror();
    istatus = run_dialog(rs, e);
    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_field_changed, 0);
    log_file::inqwinterror();
    if (istatus == 2 || istatus == 3) return;
    store_edit(rs, e);
    iZPositive = e.iZPositive;
    istatus = 0;
}

}  // namespace review_app
