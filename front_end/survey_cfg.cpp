// The survey-configuration dialog: the survey description and inversion
// settings of the control file, and the name it is saved under. Unit and
// array changes act while the dialog is open; Cancel undoes them.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "screen/dialog_numbers.h"
#include "common/file_lock.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/save_question.h"
#include "common/str_util.h"
#include "front_end/get_ares.h"
#include "front_end/kaspero.h"
#include "front_end/kaspero_read_model.h"
#include "inversion_files/ivx_data.h"
#include "inversion_files/ivx_keys.h"
#include "kit/kit.h"

namespace front_end {

namespace {

namespace keys = ivx_data::keys;

constexpr int kDialog = 108, kContinue = 1090, kCancel = 1084;
constexpr int kHeader2 = 1001, kHeader3 = 1003, kHeader4 = 1004, kJobName = 1071, kJobArea = 1100,
              kJobFor = 1101, kJobBy = 1102, kLineName = 1072, kLineNumber = 1104, kLineAzm = 1106,
              kStnScale = 1108, kUnit = 1006, kArray = 1008, kOffset = 1011, kXLen = 1015, kYLen = 1016,
              kTxAzm = 1078, kTurns = 1024, kRamp = 1025, kFreq = 1026, kTxStn = 1122, kTxEast = 1046,
              kTxNorth = 1047, kDpW = 1032, kDzW = 1038, kFloor = 1037, kIter = 1041, kCutoff = 1051,
              kSaveAs = 1043, kLoopLabel = 1010, kCentreLabel = 1111, kOffsetUnit = 1110;

// Two columns below the description: the line and the transmitter's
// timing and the inversion's weights on the left, the array and the loop on
// the right; each field after its label and before its unit.
const bool dlg108 = [] {
    using K = kit::control_kind;
    auto label = [](int id, const char* text, int x, int y, int w) {
        return kit::ctl(id, K::static_text, text, x, y + 2, w, 8);
    };
    auto field = [](int id, K kind, int x, int y, int w = 60) { return kit::ctl(id, kind, "", x, y, w, 12); };
    constexpr int L = 7, LF = 120, LU = 184, R = 266, RF = 376, RU = 444, LW = 110, RW = 108;
    return kit::register_dialog(kit::dlg(
        "front_end", kDialog, "Verify TEM survey configuration", 478, 324,
        {label(1200, "Descriptive Text", L, 7, LW), field(kHeader2, K::edit, LF, 7, 351),
         field(kHeader3, K::edit, LF, 21, 351), field(kHeader4, K::edit, LF, 35, 351),
         label(1201, "Job Name", L, 51, LW), field(kJobName, K::edit, LF, 51, 351),
         label(1202, "Job Area", L, 65, LW), field(kJobArea, K::edit, LF, 65, 351),
         label(1203, "Job For", L, 79, LW), field(kJobFor, K::edit, LF, 79, 351),
         label(1204, "Job By", L, 93, LW), field(kJobBy, K::edit, LF, 93, 351),
         // the left column
         label(1205, "Line Name", L, 111, LW), field(kLineName, K::edit, LF, 111, 80),
         label(1206, "Line Number", L, 126, LW), field(kLineNumber, K::real, LF, 126),
         label(1207, "Line Azimuth", L, 141, LW), field(kLineAzm, K::integer, LF, 141),
         label(1233, "deg", LU, 141, 30),
         label(1208, "Station # Scale", L, 156, LW), field(kStnScale, K::real, LF, 156),
         kit::ctl(kUnit, K::combo).at(LU, 156, 30, 40), label(1209, "/Station_#", 218, 156, 44),
         label(1215, "# Turns", L, 171, LW), field(kTurns, K::spin, LF, 171, 40),
         label(1216, "Transmitter Ramp Time", L, 186, LW), field(kRamp, K::real, LF, 186),
         label(1228, "usec", LU, 186, 30),
         label(1217, "Transmitter Frequency", L, 201, LW), field(kFreq, K::real, LF, 201),
         label(1229, "Hz", LU, 201, 30),
         label(1221, "Background Model Weighting", L, 216, LW), field(kDpW, K::real, LF, 216),
         label(1222, "Vertical Smoothness Weighting", L, 231, LW), field(kDzW, K::real, LF, 231),
         label(1223, "Data Error Floor", L, 246, LW), field(kFloor, K::real, LF, 246), label(1230, "%", LU, 246, 30),
         label(1224, "Maximum # of Iterations", L, 261, LW), field(kIter, K::spin, LF, 261, 40),
         // the right column
         label(1210, "TEM Array", R, 111, RW), kit::ctl(kArray, K::combo).at(RF, 111, 95, 60),
         label(1211, "Tx-Rx Offset (across-line)", R, 126, RW), field(kOffset, K::real, RF, 126, 64),
         label(kOffsetUnit, "", RU, 126, 27),
         label(kLoopLabel, "Tx Loop Size", R, 141, 205),
         label(1212, "x along line", R, 156, RW), field(kXLen, K::real, RF, 156, 64),
         label(1213, "y across line", R, 171, RW), field(kYLen, K::real, RF, 171, 64),
         label(1214, "Tx Loop x azm", R, 186, RW), field(kTxAzm, K::integer, RF, 186, 64),
         label(1231, "deg cw", RU, 186, 27),
         label(kCentreLabel, "FXL Tx Loop Center", R, 201, 205),
         label(1218, "Fixed-Loop Tx.Stn =Tx ID", R, 216, RW), field(kTxStn, K::double_real, RF, 216, 64),
         label(1219, "East", R, 231, RW), field(kTxEast, K::double_real, RF, 231, 64),
         label(1220, "North", R, 246, RW), field(kTxNorth, K::double_real, RF, 246, 64),
         label(1225, "Drop Data with Error Above", R, 261, RW), field(kCutoff, K::real, RF, 261, 64),
         label(1232, "%", RU, 261, 27),
         // the name the control file is saved under
         label(1226, "Save As", L, 281, LW), field(kSaveAs, K::edit, LF, 281, 140), label(1227, ".ivx", 264, 281, 20),
         kit::ctl(kContinue, K::default_button, "Continue", 351, 303, 56, 14),
         kit::ctl(kCancel, K::push_button, "Cancel", 415, 303, 56, 14)},
        kContinue, kCancel));
}();

std::string trimmed(std::string_view s) { return std::string(str_util::trim_right(s)); }

template <class T, class Get>
void take(Get get, int id, T& v) {
    T x = v;
    get(id, x);
    if (kit::InfoError(kit::ErrorCode) == 0) v = x;
}
void take_text(int id, std::string& v, std::size_t width) {
    std::string x;
    kit::WDialogGetString(id, x);
    if (kit::InfoError(kit::ErrorCode) == 0) v = width ? str_util::cut(x, width) : x;
}
void take_int(int id, int32_t& v) {
    take([](int i, int32_t& x) { kit::WDialogGetInteger(i, x); }, id, v);
}

int32_t rounded(float deg) { return real_util::nint_i4(deg).value_or(0); }

// Everything the dialog may change, for Cancel.
auto snapshot(ivx_data::control_file& cf) {
    return std::make_tuple(cf.Header, cf.JobName, cf.JobArea, cf.JobFor, cf.JobBy, cf.LineName, cf.LineNumber, cf.LineAzimuth, cf.StnScale,
                           cf.iLengthUnit, cf.iSurveyType, cf.NIteration, cf.NTxTurn, cf.TxStn, cf.XTxCenter, cf.YTxCenter, cf.XTxLength,
                           cf.YTxLength, cf.TxAzimuth, cf.TxRamp, cf.TxFreq, cf.YRxOffset, cf.DataCutoff, cf.ErrorFloor, cf.dpWeight,
                           cf.dzWeight);
}
void restore(ivx_data::control_file& cf, const decltype(snapshot(cf))& s) {
    std::tie(cf.Header, cf.JobName, cf.JobArea, cf.JobFor, cf.JobBy, cf.LineName, cf.LineNumber, cf.LineAzimuth, cf.StnScale, cf.iLengthUnit,
             cf.iSurveyType, cf.NIteration, cf.NTxTurn, cf.TxStn, cf.XTxCenter, cf.YTxCenter, cf.XTxLength, cf.YTxLength, cf.TxAzimuth, cf.TxRamp,
             cf.TxFreq, cf.YRxOffset, cf.DataCutoff, cf.ErrorFloor, cf.dpWeight, cf.dzWeight) = s;
}

// A value in as few digits as give it back, whatever the locale.
template <class T>
std::string number_text(T v) {
    std::array<char, 32> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v);
    return std::string(buf.data(), r.ptr);
}

// The number fields of the dialog, by the key each shows (its name, range,
// label and unit, the format it is shown with), in the order Continue takes
// them. An azimuth is shown in whole degrees.
struct number_field {
    int id;
    keys::member where;
};
using cf_t = ivx_data::control_file;
const number_field kNumberFields[] = {
    {kLineNumber, &cf_t::LineNumber}, {kLineAzm, &cf_t::LineAzimuth}, {kStnScale, &cf_t::StnScale},
    {kOffset, &cf_t::YRxOffset},      {kXLen, &cf_t::XTxLength},      {kYLen, &cf_t::YTxLength},
    {kTxAzm, &cf_t::TxAzimuth},       {kTurns, &cf_t::NTxTurn},       {kRamp, &cf_t::TxRamp},
    {kFreq, &cf_t::TxFreq},           {kTxStn, &cf_t::TxStn},         {kTxEast, &cf_t::XTxCenter},
    {kTxNorth, &cf_t::YTxCenter},     {kDpW, &cf_t::dpWeight},        {kDzW, &cf_t::dzWeight},
    {kFloor, &cf_t::ErrorFloor},      {kIter, &cf_t::NIteration},     {kCutoff, &cf_t::DataCutoff},
};

// The text fields, by the key each shows (Header: its element).
struct text_field {
    int id;
    keys::member where;
    std::size_t element = 0;
};
const text_field kTextFields[] = {
    {kHeader2, &cf_t::Header, 1}, {kHeader3, &cf_t::Header, 2}, {kHeader4, &cf_t::Header, 3},
    {kJobName, &cf_t::JobName},   {kJobArea, &cf_t::JobArea},   {kJobFor, &cf_t::JobFor},
    {kJobBy, &cf_t::JobBy},       {kLineName, &cf_t::LineName},
};

std::string& text_of(ivx_data::control_file& cf, const text_field& f) {
    if (const auto* p = std::get_if<std::array<std::string, ivx_data::MXHEADER> cf_t::*>(&f.where))
        return (cf.**p)[f.element];
    return cf.*std::get<std::string cf_t::*>(f.where);
}

enum class field_kind { integer, real, double_real };
field_kind kind_of(const keys::key& k) {
    if (std::holds_alternative<double cf_t::*>(k.where)) return field_kind::double_real;
    if (std::holds_alternative<int32_t cf_t::*>(k.where) || k.written == keys::form::whole) return field_kind::integer;
    return field_kind::real;
}

// Values out of range are brought to their bounds before they are shown;
// each one moved is noted ("TxFreq=-5 is out of range (0.01 to 1024), shown
// as 0.01").
void clamp_shown(ivx_data::control_file& cf, std::vector<std::string>& sMoved) {
    // A line without an azimuth (missing) gets the default one.
    if (cf.LineAzimuth < -360.1f) cf.LineAzimuth = 90.0f;
    cf.iLengthUnit = std::clamp(cf.iLengthUnit, 1, 2);
    cf.iSurveyType = std::clamp(cf.iSurveyType, 1, 4);
    for (const number_field& f : kNumberFields) {
        const keys::key& k = keys::of(f.where);
        std::visit(
            [&](auto p) {
                auto& v = cf.*p;
                using T = std::remove_reference_t<decltype(v)>;
                if constexpr (std::is_arithmetic_v<T>) {
                    const T was = v;
                    v = keys::in_range(k, v);
                    if (v != was)
                        sMoved.push_back(std::string(k.sName) + "=" + number_text(was) + " is out of range (" +
                                         number_text(static_cast<T>(k.lo)) + " to " + number_text(static_cast<T>(k.hi)) +
                                         "), shown as " + number_text(v));
                }
            },
            k.where);
    }
}

// The fields whose text cannot be taken, one line each ("Transmitter
// Frequency (TxFreq): "-5" is out of range, 0.01 to 1024 Hz"; "Line Name
// (LineName): ... holds 19 characters, more than the 16 the file keeps").
// An empty number field keeps the value held; the offset is taken for a
// moving loop only.
std::vector<std::string> refused_fields(int32_t iSurveyType) {
    std::vector<std::string> out;
    for (const text_field& f : kTextFields) {
        const keys::key& k = keys::of(f.where);
        std::string sText;
        kit::WDialogGetString(f.id, sText);
        sText = trimmed(sText);
        if (kit::InfoError(kit::ErrorCode) != 0 || sText.size() <= k.nLength) continue;
        out.push_back(std::string(k.sLabel) + " (" + std::string(k.sName) + "): \"" + sText + "\" holds " +
                      std::to_string(sText.size()) + " characters, more than the " + std::to_string(k.nLength) +
                      " the file keeps");
    }
    for (const number_field& f : kNumberFields) {
        if (f.id == kOffset && iSurveyType != 2) continue;
        const keys::key& k = keys::of(f.where);
        std::string sText;
        kit::WDialogGetString(f.id, sText);
        sText = std::string(str_util::trim(sText));
        if (kit::InfoError(kit::ErrorCode) != 0 || sText.empty()) continue;
        const field_kind type = kind_of(k);
        if (type == field_kind::integer) {
            int32_t v = 0;
            kit::WDialogGetInteger(f.id, v);
        } else if (type == field_kind::real) {
            float v = 0.0f;
            kit::WDialogGetReal(f.id, v);
        } else {
            double v = 0.0;
            kit::WDialogGetDouble(f.id, v);
        }
        const int32_t iError = kit::InfoError(kit::ErrorCode);
        if (iError == 0) continue;
        std::string sLine = std::string(k.sLabel) + " (" + std::string(k.sName) + "): \"" + sText + "\" ";
        if (iError == 7)
            sLine += "is out of range, " + number_text(k.lo) + " to " + number_text(k.hi) + std::string(k.sUnit);
        else
            sLine += std::string("is not ") + (type == field_kind::integer ? "a whole number" : "a number");
        out.push_back(sLine);
    }
    return out;
}

// Refused fields said in one box; true when there were any (the dialog then
// stays, with what was typed, and nothing is taken or written).
bool refuse(int32_t iSurveyType) {
    const std::vector<std::string> sRefused = refused_fields(iSurveyType);
    if (sRefused.empty()) return false;
    std::string sText = sRefused.size() == 1 ? "This value is refused:" : "These values are refused:";
    for (const auto& l : sRefused) sText += "\r" + l;
    sText += "\r\rNothing is taken or written: correct the value" + std::string(sRefused.size() == 1 ? "" : "s") +
             " and Continue, or Cancel.";
    for (const auto& l : sRefused) log_file::logtext_file("Survey configuration refused: " + l);
    log_file::current_screen().notice_box("ERROR", sText);
    return true;
}

void fill_fields(ivx_data::control_file& cf, dialog_numbers::fields& numbers, const std::string& sBase) {
    numbers = {};
    for (const number_field& f : kNumberFields) {
        const keys::key& k = keys::of(f.where);
        switch (kind_of(k)) {
            case field_kind::integer:
                kit::WDialogRangeInteger(f.id, static_cast<int32_t>(k.lo), static_cast<int32_t>(k.hi));
                break;
            case field_kind::real: kit::WDialogRangeReal(f.id, static_cast<float>(k.lo), static_cast<float>(k.hi)); break;
            case field_kind::double_real: kit::WDialogRangeDouble(f.id, k.lo, k.hi); break;
        }
    }
    for (const text_field& f : kTextFields) kit::WDialogPutString(f.id, trimmed(text_of(cf, f)));
    for (const number_field& f : kNumberFields) {
        const keys::key& k = keys::of(f.where);
        std::visit(
            [&](auto p) {
                const auto& v = cf.*p;
                using T = std::remove_cvref_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int32_t>) {
                    kit::WDialogPutInteger(f.id, v);
                } else if constexpr (std::is_same_v<T, float>) {
                    if (k.written == keys::form::whole)
                        kit::WDialogPutInteger(f.id, rounded(v));
                    // A line without a number shows none (0 is what no source gave).
                    else if (f.id == kLineNumber && v == 0.0f)
                        numbers.blank(f.id);
                    else
                        numbers.put_real(f.id, v, k.sShown);
                } else if constexpr (std::is_same_v<T, double>) {
                    numbers.put_double(f.id, v, k.sShown);
                }
            },
            k.where);
    }
    kit::WDialogPutMenu(kUnit, {ivx_data::SLENGTHUNIT.begin(), ivx_data::SLENGTHUNIT.end()}, 2, cf.iLengthUnit);
    kit::WDialogPutMenu(kArray, {ivx_data::STEMTYPE.begin(), ivx_data::STEMTYPE.end()}, 4, cf.iSurveyType);
    kit::WDialogPutString(kSaveAs, sBase);
}

void read_fields(ivx_data::control_file& cf, dialog_numbers::fields& numbers, std::string& sBase) {
    for (const text_field& f : kTextFields) take_text(f.id, text_of(cf, f), keys::of(f.where).nLength);
    for (const number_field& f : kNumberFields) {
        if (f.id == kOffset && cf.iSurveyType != 2) continue;
        const keys::key& k = keys::of(f.where);
        std::visit(
            [&](auto p) {
                auto& v = cf.*p;
                using T = std::remove_reference_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int32_t>) {
                    take_int(f.id, v);
                } else if constexpr (std::is_same_v<T, float>) {
                    if (k.written == keys::form::whole) {
                        // The field shows whole degrees: one left as shown
                        // keeps the digits the value holds.
                        int32_t deg = rounded(v);
                        take_int(f.id, deg);
                        if (deg != rounded(v)) v = static_cast<float>(deg);
                    } else {
                        numbers.take_real(f.id, v);
                    }
                } else if constexpr (std::is_same_v<T, double>) {
                    numbers.take_double(f.id, v);
                }
            },
            k.where);
    }
    // The whole name typed is kept: a cut name would write another file.
    take_text(kSaveAs, sBase, 0);
    sBase = trimmed(sBase);
}

// The transmitter station held nearest to the one typed (the first wins a tie).
void snap_txstn(ivx_data::control_file& cf) {
    double best = cf.TxStn, dist = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        const double d = std::abs(cf.hTrn[static_cast<std::size_t>(i)].DTXSTN - cf.TxStn);
        if (d < dist) {
            dist = d;
            best = cf.hTrn[static_cast<std::size_t>(i)].DTXSTN;
        }
    }
    cf.TxStn = best;
}

// The fields of one array type only (the fixed loop's station and centre,
// the moving loop's offset): filled when the type has them, else empty.
// wasType 0: nothing shown yet.
void show_array_fields(ivx_data::control_file& cf, dialog_numbers::fields& numbers, int32_t wasType, int32_t isType) {
    if ((wasType == 1) != (isType == 1) || wasType == 0) {
        if (isType == 1) {
            numbers.put_double(kTxStn, cf.TxStn, keys::of(&cf_t::TxStn).sShown);
            numbers.put_double(kTxEast, cf.XTxCenter, keys::of(&cf_t::XTxCenter).sShown);
            numbers.put_double(kTxNorth, cf.YTxCenter, keys::of(&cf_t::YTxCenter).sShown);
        } else {
            for (int id : {kTxStn, kTxEast, kTxNorth}) numbers.blank(id);
        }
    }
    if ((wasType == 2) != (isType == 2) || wasType == 0) {
        if (isType == 2)
            numbers.put_real(kOffset, cf.YRxOffset, keys::of(&cf_t::YRxOffset).sShown);
        else
            numbers.blank(kOffset);
    }
}

// The models go with the control file under a new name. A failed write has
// said why in the error box; the records are held for another try.
void write_taken(ivx_data::control_file& cf, kaspero_model::file_marks& marks, const std::string& sIvxFile, const std::string& sNormal) {
    const bool bModels = cf.NTrn > 0 && cf.hTrn[0].NLAYER > 0 && sIvxFile != sNormal;
    edits_written(marks, sIvxFile, kaspero_model::save_model(cf, marks, sIvxFile, bModels), "Survey configuration", bModels);
}

// A name under "Save As" that names another control file than the one
// opened: replaced only after Yes, as a Save As asks. True to go on.
bool may_replace(const std::string& sIvxFile, const std::string& sNormal) {
    if (sIvxFile == sNormal) return true;
    const file_lock::mark there = file_lock::mark_of(sIvxFile);
    if (!there.exists || file_lock::unchanged(there, file_lock::mark_of(sNormal))) return true;
    return save_question::ask_replace(std::filesystem::path(sIvxFile).filename().string(), "Save As", kit::icon_question);
}

// The survey settings apparent resistivities are computed from.
auto ares_inputs(const ivx_data::control_file& cf) {
    return std::make_tuple(cf.iSurveyType, cf.iLengthUnit, cf.XTxLength, cf.YTxLength, cf.TxAzimuth, cf.LineAzimuth,
                           cf.TxRamp, cf.TxFreq, cf.TxStn, cf.XTxCenter, cf.YTxCenter, cf.YRxOffset, cf.StnScale);
}

// Continue (or Yes at a close): the fields taken; false, with nothing
// taken, when a value is refused or the user keeps a file the name would
// replace. Apparent resistivities the new settings make stale are computed
// again before the records are written.
bool take_and_write(ivx_data::control_file& cf, kaspero_model::file_marks& marks, dialog_numbers::fields& numbers,
                    std::string& sBase, std::string& sIvxFile, const std::string& sFolder, const std::string& sNormal,
                    bool bWrite) {
    if (refuse(cf.iSurveyType)) return false;
    std::string sBaseNew = sBase;
    const auto before = snapshot(cf);
    const auto aresBefore = ares_inputs(cf);
    read_fields(cf, numbers, sBaseNew);
    const std::string sNew = sFolder + sBaseNew + ".ivx";
    if (bWrite && !may_replace(sNew, sNormal)) {
        restore(cf, before);
        return false;
    }
    sBase = sBaseNew;
    sIvxFile = sNew;
    if (!bWrite) return true;
    if (ares_inputs(cf) != aresBefore) {
        int32_t istat = 0;
        ares_math::get_ares(cf, istat);
    }
    write_taken(cf, marks, sIvxFile, sNormal);
    return true;
}

}  // namespace

void edit_survey_cfg(ivx_data::control_file& cf, kaspero_model::file_marks& marks, std::string& sIvxFile, int32_t& status, bool bWrite) {
    (void)dlg108;
    status = 0;
    // The dialog's numbers: fields left as shown keep the values held with
    // all their digits.
    dialog_numbers::fields numbers;
    const std::filesystem::path p(sIvxFile);
    std::string sFolder = p.has_parent_path() ? p.parent_path().string() + "/" : std::string();
    std::string sBase = p.stem().string();
    sIvxFile = sFolder + sBase + ".ivx";
    const std::string sNormal = sIvxFile;

    std::vector<std::string> sMoved;
    clamp_shown(cf, sMoved);
    if (!sMoved.empty()) {
        std::string sText = "Out of range for the survey configuration:";
        for (const auto& l : sMoved) sText += "\r" + l;
        sText += "\r\rCorrect the value" + std::string(sMoved.size() == 1 ? "" : "s") + " shown, or Cancel.";
        for (const auto& l : sMoved) log_file::logtext_file("WARNING: " + l);
        log_file::current_screen().notice_box("WARNING", sText);
    }
    const auto saved = snapshot(cf);

    kit::WDialogLoad("front_end", kDialog);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    log_file::inqwinterror();
    fill_fields(cf, numbers, sBase);
    show_array_fields(cf, numbers, 0, cf.iSurveyType);
    int32_t iShownType = cf.iSurveyType;
    // What the fields show, read back as Continue reads them (their formats
    // round): a close of the program asks about edits only when they differ.
    std::string sBaseShown = sBase;
    read_fields(cf, numbers, sBaseShown);
    const auto shown = snapshot(cf);
    restore(cf, saved);
    kit::WDialogShow(-1, -1, 0, kit::show_semimodeless);
    log_file::inqwinterror();

    for (;;) {
        int32_t idx = cf.iLengthUnit;
        take([](int i, int32_t& v) { kit::WDialogGetMenu(i, v); }, kUnit, idx);
        if (idx == 1 || idx == 2) cf.iLengthUnit = idx;
        idx = cf.iSurveyType;
        take([](int i, int32_t& v) { kit::WDialogGetMenu(i, v); }, kArray, idx);
        if (idx >= 1 && idx <= 4) cf.iSurveyType = idx;
        const double before = cf.TxStn;
        numbers.take_double(kTxStn, cf.TxStn);
        const std::string unit(ivx_data::SLENGTHUNIT[static_cast<std::size_t>(cf.iLengthUnit - 1)]);
        kit::WDialogPutString(kLoopLabel, "Tx Loop Size (" + unit + ")");
        kit::WDialogPutString(kCentreLabel, "FXL Tx Loop Center (" + unit + ")");
        kit::WDialogPutString(kOffsetUnit, unit);
        if (std::abs(cf.TxStn - before) > 100.0 * real_util::spacing(before) && cf.NTrn > 0) {
            snap_txstn(cf);
            numbers.put_double(kTxStn, cf.TxStn, keys::of(&cf_t::TxStn).sShown);
        }
        const int fixed = cf.iSurveyType == 1 ? 1 : 0;
        for (int id : {kTxStn, kTxEast, kTxNorth}) kit::WDialogFieldState(id, fixed);
        kit::WDialogFieldState(kOffset, cf.iSurveyType == 2 ? 1 : 0);
        // A greyed field shows nothing rather than a 0 that means nothing.
        if (cf.iSurveyType != iShownType) {
            show_array_fields(cf, numbers, iShownType, cf.iSurveyType);
            iShownType = cf.iSurveyType;
        }
        sIvxFile = sFolder + sBase + ".ivx";

        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_close) {
            // A close of the main window ends the program; the dialog's own
            // close box counts as Cancel.
            if (msg.WIN == kDialog) {
                restore(cf, saved);
                sIvxFile = sNormal;
                status = 1;
                break;
            }
            // The program's close box: everything it would drop is asked
            // about first, the dialog's edits and the edits held from before
            // it (a save that failed); a new build's records are not yet
            // the program's to hold. Yes takes the fields as Continue does
            // and writes the records, No drops the dialog's edits, Cancel
            // goes on.
            std::string sBaseNow = sBase;
            const auto live = snapshot(cf);
            read_fields(cf, numbers, sBaseNow);
            const bool bEdited = snapshot(cf) != shown || sBaseNow != sBaseShown;
            restore(cf, live);
            const bool bHeld = bWrite && kaspero_model::unsaved(marks);
            int32_t answer = kit::answer_no;
            if (bHeld) {
                kaspero_model::file_marks asked = marks;
                if (bEdited) kaspero_model::set_unsaved(asked, true, "Survey configuration");
                answer = save_question::ask_on_close(unsaved_question(asked, sNormal));
            } else if (bEdited) {
                answer = save_question::ask_on_close("Should the edited survey configuration be saved?");
            }
            if (answer == kit::answer_cancel) continue;
            if (answer == kit::answer_ok) {
                if (bEdited) {
                    if (!take_and_write(cf, marks, numbers, sBase, sIvxFile, sFolder, sNormal, bWrite)) continue;
                } else {
                    edits_written(marks, sNormal, ivx_data::ivx_write(cf, sNormal, log_file::shown),
                                  kaspero_model::unsaved_kind(marks));
                }
            } else {
                restore(cf, saved);
                sIvxFile = sNormal;
            }
            // A write that failed has said why: the program stays, with the
            // edits held, as after Continue. A new build's records taken are
            // for the caller to write before the program ends.
            if (answer != kit::answer_ok) status = 3;
            else if (!bWrite) status = 4;
            else status = kaspero_model::unsaved(marks) ? 0 : 3;
            break;
        }
        if (type != kit::msg_button) continue;
        if (msg.VALUE1 == kContinue) {
            if (!take_and_write(cf, marks, numbers, sBase, sIvxFile, sFolder, sNormal, bWrite)) continue;
            status = 0;
            break;
        }
        if (msg.VALUE1 == kCancel) {
            restore(cf, saved);
            sIvxFile = sNormal;
            status = 1;
            break;
        }
    }
    kit::WDialogUnload();
    kit::WMessageEnable(kit::msg_field_changed, 0);
    log_file::inqwinterror();
}

}  // namespace front_end
