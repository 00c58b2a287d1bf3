// The survey-configuration dialog: the survey description and inversion
// settings of the control file, and the name it is saved under. Unit and
// array changes act while the dialog is open; Cancel undoes them.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <tuple>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/str_util.h"
#include "front_end/kaspero.h"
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

const bool dlg108 = [] {
    using K = kit::control_kind;
    auto c = [](int id, K kind, const char* text = "") { return kit::ctl(id, kind, text); };
    return kit::register_dialog(kit::dlg(
        "front_end", kDialog, "Verify TEM survey configuration", 330, 400,
        {c(1200, K::static_text, "Descriptive Text"), c(kHeader2, K::edit), c(kHeader3, K::edit), c(kHeader4, K::edit),
         c(1201, K::static_text, "Job Name"), c(kJobName, K::edit), c(1202, K::static_text, "Job Area"),
         c(kJobArea, K::edit), c(1203, K::static_text, "Job For"), c(kJobFor, K::edit),
         c(1204, K::static_text, "Job By"), c(kJobBy, K::edit), c(1205, K::static_text, "Line Name"),
         c(kLineName, K::edit), c(1206, K::static_text, "Line Number"), c(kLineNumber, K::real),
         c(1207, K::static_text, "Line Azimuth"), c(kLineAzm, K::integer),
         c(1208, K::static_text, "Station # Scale"), c(kStnScale, K::real), c(kUnit, K::combo),
         c(1209, K::static_text, "/Station_#"), c(1210, K::static_text, "TEM Array"), c(kArray, K::combo),
         c(1211, K::static_text, "Tx-Rx Offset (across-line)"), c(kOffset, K::real), c(kOffsetUnit, K::static_text),
         c(kLoopLabel, K::static_text, "Tx Loop Size"), c(1212, K::static_text, "x along line"), c(kXLen, K::real),
         c(1213, K::static_text, "y across line"), c(kYLen, K::real), c(1214, K::static_text, "Tx Loop x azm deg cw"),
         c(kTxAzm, K::integer), c(1215, K::static_text, "# Turns"), c(kTurns, K::spin),
         c(1216, K::static_text, "Transmitter Ramp Time usec"), c(kRamp, K::real),
         c(1217, K::static_text, "Transmitter Frequency Hz"), c(kFreq, K::real),
         c(kCentreLabel, K::static_text, "FXL Tx Loop Center"), c(1218, K::static_text, "Fixed-Loop Tx.Stn =Tx ID"),
         c(kTxStn, K::double_real), c(1219, K::static_text, "East"), c(kTxEast, K::double_real),
         c(1220, K::static_text, "North"), c(kTxNorth, K::double_real),
         c(1221, K::static_text, "Background Model Weighting"), c(kDpW, K::real),
         c(1222, K::static_text, "Vertical Smoothness Weighting"), c(kDzW, K::real),
         c(1223, K::static_text, "Data Error Floor %"), c(kFloor, K::real),
         c(1224, K::static_text, "Maximum # of Iterations"), c(kIter, K::spin),
         c(1225, K::static_text, "Drop Data with Error Above %"), c(kCutoff, K::real),
         c(1226, K::static_text, "Save As"), c(kSaveAs, K::edit), c(1227, K::static_text, ".ivx"),
         c(kContinue, K::default_button, "Continue"), c(kCancel, K::push_button, "Cancel")},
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
void take_real(int id, float& v) {
    take([](int i, float& x) { kit::WDialogGetReal(i, x); }, id, v);
}
void take_double(int id, double& v) {
    take([](int i, double& x) { kit::WDialogGetDouble(i, x); }, id, v);
}
void take_int(int id, int32_t& v) {
    take([](int i, int32_t& x) { kit::WDialogGetInteger(i, x); }, id, v);
}

int32_t rounded(float deg) { return real_util::nint_i4(deg).value_or(0); }

// Everything the dialog may change, for Cancel.
auto snapshot() {
    using namespace ivx_data;
    return std::make_tuple(Header, JobName, JobArea, JobFor, JobBy, LineName, LineNumber, LineAzimuth, StnScale,
                           iLengthUnit, iSurveyType, NIteration, NTxTurn, TxStn, XTxCenter, YTxCenter, XTxLength,
                           YTxLength, TxAzimuth, TxRamp, TxFreq, YRxOffset, DataCutoff, ErrorFloor, dpWeight,
                           dzWeight);
}
void restore(const decltype(snapshot())& s) {
    using namespace ivx_data;
    std::tie(Header, JobName, JobArea, JobFor, JobBy, LineName, LineNumber, LineAzimuth, StnScale, iLengthUnit,
             iSurveyType, NIteration, NTxTurn, TxStn, XTxCenter, YTxCenter, XTxLength, YTxLength, TxAzimuth, TxRamp,
             TxFreq, YRxOffset, DataCutoff, ErrorFloor, dpWeight, dzWeight) = s;
}

void clamp_shown() {
    using namespace ivx_data;
    LineNumber = std::clamp(LineNumber, -9.9E8f, 9.9E9f);
    if (LineAzimuth < -360.1f) LineAzimuth = 90.0f;
    LineAzimuth = std::clamp(LineAzimuth, -360.0f, 360.0f);
    StnScale = std::clamp(StnScale, 1.1E-6f, 900000.0f);
    iLengthUnit = std::clamp(iLengthUnit, 1, 2);
    iSurveyType = std::clamp(iSurveyType, 1, 4);
    NIteration = std::clamp(NIteration, 0, 32);
    NTxTurn = std::clamp(NTxTurn, 1, 32);
    for (double* d : {&TxStn, &XTxCenter, &YTxCenter}) *d = std::clamp(*d, -9.9E8, 9.9E9);
    XTxLength = std::clamp(XTxLength, 0.1f, 990000.0f);
    YTxLength = std::clamp(YTxLength, 0.1f, 990000.0f);
    TxAzimuth = std::clamp(TxAzimuth, -360.0f, 360.0f);
    TxRamp = std::clamp(TxRamp, 0.1f, 990000.0f);
    TxFreq = std::clamp(TxFreq, 0.01f, 1024.0f);
    YRxOffset = std::clamp(YRxOffset, -9.9E8f, 9.9E9f);
    DataCutoff = std::clamp(DataCutoff, 0.1f, 9999.9f);
    ErrorFloor = std::clamp(ErrorFloor, 0.1f, 9999.9f);
    dpWeight = std::clamp(dpWeight, 0.01f, 100.0f);
    dzWeight = std::clamp(dzWeight, 0.01f, 100.0f);
}

void fill_fields(const std::string& sBase) {
    using namespace ivx_data;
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
    kit::WDialogPutString(kHeader2, trimmed(Header[1]));
    kit::WDialogPutString(kHeader3, trimmed(Header[2]));
    kit::WDialogPutString(kHeader4, trimmed(Header[3]));
    kit::WDialogPutString(kJobName, trimmed(JobName));
    kit::WDialogPutString(kJobArea, trimmed(JobArea));
    kit::WDialogPutString(kJobFor, trimmed(JobFor));
    kit::WDialogPutString(kJobBy, trimmed(JobBy));
    kit::WDialogPutString(kLineName, trimmed(LineName));
    kit::WDialogPutReal(kLineNumber, LineNumber, "(F12.1)");
    kit::WDialogPutInteger(kLineAzm, rounded(LineAzimuth));
    kit::WDialogPutReal(kStnScale, StnScale, "(1P,G12.4E1)");
    kit::WDialogPutMenu(kUnit, {SLENGTHUNIT.begin(), SLENGTHUNIT.end()}, 2, iLengthUnit);
    kit::WDialogPutMenu(kArray, {STEMTYPE.begin(), STEMTYPE.end()}, 4, iSurveyType);
    kit::WDialogPutReal(kOffset, YRxOffset, "(F12.1)");
    // Shown with the digits the data files give them, since what is shown is
    // read back on Continue: a ramp of 1.11 us shown as "1.1" would be
    // written back as 1.1.
    kit::WDialogPutReal(kXLen, XTxLength, "(F12.2)");
    kit::WDialogPutReal(kYLen, YTxLength, "(F12.2)");
    kit::WDialogPutInteger(kTxAzm, rounded(TxAzimuth));
    kit::WDialogPutInteger(kTurns, NTxTurn);
    kit::WDialogPutReal(kRamp, TxRamp, "(F12.3)");
    kit::WDialogPutReal(kFreq, TxFreq, "(0P,G12.4E1)");
    kit::WDialogPutDouble(kTxStn, TxStn, "(F14.1)");
    kit::WDialogPutDouble(kTxEast, XTxCenter, "(F12.0)");
    kit::WDialogPutDouble(kTxNorth, YTxCenter, "(F12.0)");
    kit::WDialogPutReal(kDpW, dpWeight, "(0P,G12.4E1)");
    kit::WDialogPutReal(kDzW, dzWeight, "(0P,G12.4E1)");
    kit::WDialogPutReal(kFloor, ErrorFloor, "(F12.1)");
    kit::WDialogPutInteger(kIter, NIteration);
    kit::WDialogPutReal(kCutoff, DataCutoff, "(F12.1)");
    kit::WDialogPutString(kSaveAs, sBase);
}

void read_fields(std::string& sBase) {
    using namespace ivx_data;
    take_text(kHeader2, Header[1], 128);
    take_text(kHeader3, Header[2], 128);
    take_text(kHeader4, Header[3], 128);
    take_text(kJobName, JobName, 128);
    take_text(kJobArea, JobArea, 128);
    take_text(kJobFor, JobFor, 128);
    take_text(kJobBy, JobBy, 128);
    take_text(kLineName, LineName, 16);
    take_real(kLineNumber, LineNumber);
    int32_t azm = rounded(LineAzimuth);
    take_int(kLineAzm, azm);
    LineAzimuth = static_cast<float>(azm);
    take_real(kStnScale, StnScale);
    if (iSurveyType == 2) take_real(kOffset, YRxOffset);
    take_real(kXLen, XTxLength);
    take_real(kYLen, YTxLength);
    int32_t txazm = rounded(TxAzimuth);
    take_int(kTxAzm, txazm);
    TxAzimuth = static_cast<float>(txazm);
    take_int(kTurns, NTxTurn);
    take_real(kRamp, TxRamp);
    take_real(kFreq, TxFreq);
    take_double(kTxStn, TxStn);
    take_double(kTxEast, XTxCenter);
    take_double(kTxNorth, YTxCenter);
    take_real(kFloor, ErrorFloor);
    take_real(kDpW, dpWeight);
    take_real(kDzW, dzWeight);
    take_int(kIter, NIteration);
    take_real(kCutoff, DataCutoff);
    // The whole name typed is kept: a cut name would write another file.
    take_text(kSaveAs, sBase, 0);
    sBase = trimmed(sBase);
}

// The transmitter station held nearest to the one typed (the first wins a tie).
void snap_txstn() {
    using namespace ivx_data;
    double best = TxStn, dist = std::numeric_limits<double>::infinity();
    for (int32_t i = 0; i < NTrn; ++i) {
        const double d = std::abs(hTrn[static_cast<std::size_t>(i)].DTXSTN - TxStn);
        if (d < dist) {
            dist = d;
            best = hTrn[static_cast<std::size_t>(i)].DTXSTN;
        }
    }
    TxStn = best;
}

}  // namespace

void edit_survey_cfg(std::string& sIvxFile, int32_t& status, bool bWrite) {
    using namespace ivx_data;
    (void)dlg108;
    status = 0;
    const std::filesystem::path p(sIvxFile);
    std::string sFolder = p.has_parent_path() ? p.parent_path().string() + "/" : std::string();
    std::string sBase = p.stem().string();
    sIvxFile = sFolder + sBase + ".ivx";
    const std::string sNormal = sIvxFile;

    clamp_shown();
    const auto saved = snapshot();

    kit::WDialogLoad("front_end", kDialog);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    log_file::inqwinterror();
    fill_fields(sBase);
    kit::WDialogShow(-1, -1, 0, kit::show_semimodeless);
    log_file::inqwinterror();

    for (;;) {
        int32_t idx = iLengthUnit;
        take([](int i, int32_t& v) { kit::WDialogGetMenu(i, v); }, kUnit, idx);
        if (idx == 1 || idx == 2) iLengthUnit = idx;
        idx = iSurveyType;
        take([](int i, int32_t& v) { kit::WDialogGetMenu(i, v); }, kArray, idx);
        if (idx >= 1 && idx <= 4) iSurveyType = idx;
        const double before = TxStn;
        take_double(kTxStn, TxStn);
        const std::string unit(SLENGTHUNIT[static_cast<std::size_t>(iLengthUnit - 1)]);
        kit::WDialogPutString(kLoopLabel, "Tx Loop Size (" + unit + ")");
        kit::WDialogPutString(kCentreLabel, "FXL Tx Loop Center (" + unit + ")");
        kit::WDialogPutString(kOffsetUnit, unit);
        if (std::abs(TxStn - before) > 100.0 * real_util::spacing(before) && NTrn > 0) {
            snap_txstn();
            kit::WDialogPutDouble(kTxStn, TxStn, "(F14.1)");
        }
        const int fixed = iSurveyType == 1 ? 1 : 0;
        for (int id : {kTxStn, kTxEast, kTxNorth}) kit::WDialogFieldState(id, fixed);
        kit::WDialogFieldState(kOffset, iSurveyType == 2 ? 1 : 0);
        sIvxFile = sFolder + sBase + ".ivx";

        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_close) {
            // A close of the main window ends the program; the dialog's own
            // close box counts as Cancel.
            if (msg.WIN == kDialog) {
                restore(saved);
                sIvxFile = sNormal;
                status = 1;
            } else {
                status = 3;
            }
            break;
        }
        if (type != kit::msg_button) continue;
        if (msg.VALUE1 == kContinue) {
            read_fields(sBase);
            sIvxFile = sFolder + sBase + ".ivx";
            if (bWrite) {
                ivx_write(sIvxFile);
                if (NTrn > 0 && hTrn[0].NLAYER > 0 && sIvxFile != sNormal) m1d_write(sFolder + sBase + ".m1d");
            }
            status = 0;
            break;
        }
        if (msg.VALUE1 == kCancel) {
            restore(saved);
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
