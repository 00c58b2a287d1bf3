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
#include "kit/kit.h"

namespace front_end {

namespace {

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

// Values out of range are brought to their bounds before they are shown;
// each one moved is noted ("TxFreq=-5 is out of range (0.01 to 1024), shown
// as 0.01").
void clamp_shown(ivx_data::control_file& cf, std::vector<std::string>& sMoved) {
    const auto limit = [&](std::string_view sKey, auto& v, auto lo, auto hi) {
        const auto was = v;
        v = std::clamp(v, lo, hi);
        if (v != was)
            sMoved.push_back(std::string(sKey) + "=" + number_text(was) + " is out of range (" + number_text(lo) + " to " +
                             number_text(hi) + "), shown as " + number_text(v));
    };
    limit("LineNumber", cf.LineNumber, -9.9E8f, 9.9E9f);
    // A line without an azimuth (missing) gets the default one.
    if (cf.LineAzimuth < -360.1f) cf.LineAzimuth = 90.0f;
    limit("LineAzimuth", cf.LineAzimuth, -360.0f, 360.0f);
    limit("StnScale", cf.StnScale, 1.1E-6f, 900000.0f);
    cf.iLengthUnit = std::clamp(cf.iLengthUnit, 1, 2);
    cf.iSurveyType = std::clamp(cf.iSurveyType, 1, 4);
    limit("Niteration", cf.NIteration, 0, 32);
    limit("NTxTurn", cf.NTxTurn, 1, 32);
    limit("TxStn", cf.TxStn, -9.9E8, 9.9E9);
    limit("XTxCenter", cf.XTxCenter, -9.9E8, 9.9E9);
    limit("YTxCenter", cf.YTxCenter, -9.9E8, 9.9E9);
    limit("XTxLength", cf.XTxLength, 0.1f, 990000.0f);
    limit("YTxLength", cf.YTxLength, 0.1f, 990000.0f);
    limit("TxAzimuth", cf.TxAzimuth, -360.0f, 360.0f);
    limit("TxRamp", cf.TxRamp, 0.1f, 990000.0f);
    limit("TxFreq", cf.TxFreq, 0.01f, 1024.0f);
    limit("YRxOffset", cf.YRxOffset, -9.9E8f, 9.9E9f);
    limit("DataCutoff", cf.DataCutoff, 0.1f, 9999.9f);
    limit("ErrorFloor", cf.ErrorFloor, 0.1f, 9999.9f);
    limit("dpWeight", cf.dpWeight, 0.01f, 100.0f);
    limit("dzWeight", cf.dzWeight, 0.01f, 100.0f);
}

// The number fields Continue takes, with their labels and namelist names:
// what is typed in one that cannot be taken (not a number, or out of its
// range) is refused by name, never dropped for the value held.
struct number_field {
    int id;
    const char* sLabel;
    const char* sKey;
    double lo, hi;  // the field's range; lo > hi: none
    const char* sUnit;
    enum kind { integer, real, double_real } type;
};
constexpr number_field kNumberFields[] = {
    {kLineNumber, "Line Number", "LineNumber", 1, 0, "", number_field::real},
    {kLineAzm, "Line Azimuth", "LineAzimuth", -360, 360, " deg", number_field::integer},
    {kStnScale, "Station # Scale", "StnScale", 1.0E-6, 1.0E6, "", number_field::real},
    {kOffset, "Tx-Rx Offset (across-line)", "YRxOffset", -9.9E8, 9.9E9, "", number_field::real},
    {kXLen, "Tx Loop Size, x along line", "XTxLength", 0.1, 990000, "", number_field::real},
    {kYLen, "Tx Loop Size, y across line", "YTxLength", 0.1, 990000, "", number_field::real},
    {kTxAzm, "Tx Loop x azm", "TxAzimuth", -360, 360, " deg cw", number_field::integer},
    {kTurns, "# Turns", "NTxTurn", 1, 32, "", number_field::integer},
    {kRamp, "Transmitter Ramp Time", "TxRamp", 0.1, 990000, " usec", number_field::real},
    {kFreq, "Transmitter Frequency", "TxFreq", 0.01, 1024, " Hz", number_field::real},
    {kTxStn, "Fixed-Loop Tx.Stn", "TxStn", 1, 0, "", number_field::double_real},
    {kTxEast, "FXL Tx Loop Center, East", "XTxCenter", 1, 0, "", number_field::double_real},
    {kTxNorth, "FXL Tx Loop Center, North", "YTxCenter", 1, 0, "", number_field::double_real},
    {kDpW, "Background Model Weighting", "dpWeight", 0.01, 100, "", number_field::real},
    {kDzW, "Vertical Smoothness Weighting", "dzWeight", 0.01, 100, "", number_field::real},
    {kFloor, "Data Error Floor", "ErrorFloor", 0.1, 9999.9, " %", number_field::real},
    {kIter, "Maximum # of Iterations", "Niteration", 0, 32, "", number_field::integer},
    {kCutoff, "Drop Data with Error Above", "DataCutoff", 0.1, 9999.9, " %", number_field::real},
};

// The fields whose text cannot be taken, one line each ("Transmitter
// Frequency (TxFreq): "-5" is out of range, 0.01 to 1024 Hz"). An empty
// field keeps the value held; the offset is taken for a moving loop only.
std::vector<std::string> refused_fields(int32_t iSurveyType) {
    std::vector<std::string> out;
    for (const number_field& f : kNumberFields) {
        if (f.id == kOffset && iSurveyType != 2) continue;
        std::string sText;
        kit::WDialogGetString(f.id, sText);
        sText = std::string(str_util::trim(sText));
        if (kit::InfoError(kit::ErrorCode) != 0 || sText.empty()) continue;
        if (f.type == number_field::integer) {
            int32_t v = 0;
            kit::WDialogGetInteger(f.id, v);
        } else if (f.type == number_field::real) {
            float v = 0.0f;
            kit::WDialogGetReal(f.id, v);
        } else {
            double v = 0.0;
            kit::WDialogGetDouble(f.id, v);
        }
        const int32_t iError = kit::InfoError(kit::ErrorCode);
        if (iError == 0) continue;
        std::string sLine = std::string(f.sLabel) + " (" + f.sKey + "): \"" + sText + "\" ";
        if (iError == 7 && f.lo <= f.hi)
            sLine += "is out of range, " + number_text(f.lo) + " to " + number_text(f.hi) + f.sUnit;
        else
            sLine += std::string("is not ") + (f.type == number_field::integer ? "a whole number" : "a number");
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
    kit::WDialogRangeInteger(kLineAzm, -360, 360);
    kit::WDialogRangeReal(kStnScale, 1.0E-6f, 1.0E6f);
    kit::WDialogRangeReal(kOffset, -9.9E8f, 9.9E9f);
    kit::WDialogRangeReal(kXLen, 0.1f, 990000.0f);
    kit::WDialogRangeReal(kYLen, 0.1f, 990000.0f);
    kit::WDialogRangeInteger(kTxAzm, -360, 360);
    kit::WDialogRangeInteger(kTurns, 1, 32);
    kit::WDialogRangeReal(kRamp, 0.1f, 990000.0f);
    kit::WDialogRangeReal(kFreq, 0.01f, 1024.0f);
    kit::WDialogRangeReal(kDpW, 0.01f, 100.0f);
    kit::WDialogRangeReal(kDzW, 0.01f, 100.0f);
    kit::WDialogRangeReal(kFloor, 0.1f, 9999.9f);
    kit::WDialogRangeInteger(kIter, 0, 32);
    kit::WDialogRangeReal(kCutoff, 0.1f, 9999.9f);
    kit::WDialogPutString(kHeader2, trimmed(cf.Header[1]));
    kit::WDialogPutString(kHeader3, trimmed(cf.Header[2]));
    kit::WDialogPutString(kHeader4, trimmed(cf.Header[3]));
    kit::WDialogPutString(kJobName, trimmed(cf.JobName));
    kit::WDialogPutString(kJobArea, trimmed(cf.JobArea));
    kit::WDialogPutString(kJobFor, trimmed(cf.JobFor));
    kit::WDialogPutString(kJobBy, trimmed(cf.JobBy));
    kit::WDialogPutString(kLineName, trimmed(cf.LineName));
    // A line without a number shows none (0 is what no source gave).
    if (cf.LineNumber != 0.0f)
        numbers.put_real(kLineNumber, cf.LineNumber, "(F12.1)");
    else
        numbers.blank(kLineNumber);
    kit::WDialogPutInteger(kLineAzm, rounded(cf.LineAzimuth));
    numbers.put_real(kStnScale, cf.StnScale, "(1P,G12.4E1)");
    kit::WDialogPutMenu(kUnit, {ivx_data::SLENGTHUNIT.begin(), ivx_data::SLENGTHUNIT.end()}, 2, cf.iLengthUnit);
    kit::WDialogPutMenu(kArray, {ivx_data::STEMTYPE.begin(), ivx_data::STEMTYPE.end()}, 4, cf.iSurveyType);
    numbers.put_real(kOffset, cf.YRxOffset, "(F12.1)");
    numbers.put_real(kXLen, cf.XTxLength, "(F12.2)");
    numbers.put_real(kYLen, cf.YTxLength, "(F12.2)");
    kit::WDialogPutInteger(kTxAzm, rounded(cf.TxAzimuth));
    kit::WDialogPutInteger(kTurns, cf.NTxTurn);
    numbers.put_real(kRamp, cf.TxRamp, "(F12.3)");
    numbers.put_real(kFreq, cf.TxFreq, "(0P,G12.4E1)");
    numbers.put_double(kTxStn, cf.TxStn, "(F14.1)");
    numbers.put_double(kTxEast, cf.XTxCenter, "(F12.0)");
    numbers.put_double(kTxNorth, cf.YTxCenter, "(F12.0)");
    numbers.put_real(kDpW, cf.dpWeight, "(0P,G12.4E1)");
    numbers.put_real(kDzW, cf.dzWeight, "(0P,G12.4E1)");
    numbers.put_real(kFloor, cf.ErrorFloor, "(F12.1)");
    kit::WDialogPutInteger(kIter, cf.NIteration);
    numbers.put_real(kCutoff, cf.DataCutoff, "(F12.1)");
    kit::WDialogPutString(kSaveAs, sBase);
}

void read_fields(ivx_data::control_file& cf, dialog_numbers::fields& numbers, std::string& sBase) {
    take_text(kHeader2, cf.Header[1], 128);
    take_text(kHeader3, cf.Header[2], 128);
    take_text(kHeader4, cf.Header[3], 128);
    take_text(kJobName, cf.JobName, 128);
    take_text(kJobArea, cf.JobArea, 128);
    take_text(kJobFor, cf.JobFor, 128);
    take_text(kJobBy, cf.JobBy, 128);
    take_text(kLineName, cf.LineName, 16);
    numbers.take_real(kLineNumber, cf.LineNumber);
    int32_t azm = rounded(cf.LineAzimuth);
    take_int(kLineAzm, azm);
    cf.LineAzimuth = static_cast<float>(azm);
    numbers.take_real(kStnScale, cf.StnScale);
    if (cf.iSurveyType == 2) numbers.take_real(kOffset, cf.YRxOffset);
    numbers.take_real(kXLen, cf.XTxLength);
    numbers.take_real(kYLen, cf.YTxLength);
    int32_t txazm = rounded(cf.TxAzimuth);
    take_int(kTxAzm, txazm);
    cf.TxAzimuth = static_cast<float>(txazm);
    take_int(kTurns, cf.NTxTurn);
    numbers.take_real(kRamp, cf.TxRamp);
    numbers.take_real(kFreq, cf.TxFreq);
    numbers.take_double(kTxStn, cf.TxStn);
    numbers.take_double(kTxEast, cf.XTxCenter);
    numbers.take_double(kTxNorth, cf.YTxCenter);
    numbers.take_real(kFloor, cf.ErrorFloor);
    numbers.take_real(kDpW, cf.dpWeight);
    numbers.take_real(kDzW, cf.dzWeight);
    take_int(kIter, cf.NIteration);
    numbers.take_real(kCutoff, cf.DataCutoff);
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
            numbers.put_double(kTxStn, cf.TxStn, "(F14.1)");
            numbers.put_double(kTxEast, cf.XTxCenter, "(F12.0)");
            numbers.put_double(kTxNorth, cf.YTxCenter, "(F12.0)");
        } else {
            for (int id : {kTxStn, kTxEast, kTxNorth}) numbers.blank(id);
        }
    }
    if ((wasType == 2) != (isType == 2) || wasType == 0) {
        if (isType == 2)
            numbers.put_real(kOffset, cf.YRxOffset, "(F12.1)");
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
            numbers.put_double(kTxStn, cf.TxStn, "(F14.1)");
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
            // The program's close box: edits are asked about first; Yes
            // takes them as Continue does, No drops them, Cancel goes on.
            std::string sBaseNow = sBase;
            const auto live = snapshot(cf);
            read_fields(cf, numbers, sBaseNow);
            const bool bEdited = snapshot(cf) != shown || sBaseNow != sBaseShown;
            restore(cf, live);
            const int32_t answer =
                bEdited ? save_question::ask_on_close("Should the edited survey configuration be saved?")
                        : kit::answer_no;
            if (answer == kit::answer_cancel) continue;
            if (answer == kit::answer_ok) {
                if (!take_and_write(cf, marks, numbers, sBase, sIvxFile, sFolder, sNormal, bWrite)) continue;
            } else {
                restore(cf, saved);
                sIvxFile = sNormal;
            }
            status = 3;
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
