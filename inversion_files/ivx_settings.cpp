// The settings of the namelist group &KASPERO: defaults, the checks that
// normalise unit and type texts and the transmitter waveform, and the copy of
// survey metadata into the settings.
#include "inversion_files/ivx_data.h"

#include "common/clock_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "metadata/mdp_data.h"

#include <algorithm>
#include <cmath>

namespace ivx_data {

std::string ProgramVersion;
std::string JobName, JobArea, JobFor, JobBy;
std::string JobNumber, JobDate, LineName;
float LineNumber = 0.0f;
float LineAzimuth = fMissing;
std::array<std::string, MXHEADER> Header;
std::string Project, Line, Client;
std::string SurveyType;
std::string LengthUnits;
float StnScale = 1.0f;
std::string TemUnits;
double TxStn = 0.0;
int32_t NTxTurn = 1;
float XTxLength = 100.0f, YTxLength = 100.0f;
double XTxCenter = 0.0, YTxCenter = 0.0;
float TxAzimuth = 90.0f, TxRamp = 50.0f, TxFreq = 1.0f, RepRate = -1.0f;
int32_t NTxWF = 0;
float TxWFT0 = 0.0f;
std::array<float, MXTXWF> TxWFT{}, TxWFI{};
float RxArea = 10000.0f, XRxOffset = 0.0f, YRxOffset = 0.0f;
float ErrorFloor = 1.0f, DataCutoff = 100.0f;
float dpWeight = 1.0f, dxWeight = 1.0f, dzWeight = 3.0f, dzzWeight = 1.0f;
int32_t NIteration = 8, NumStn = 2048, NumTW = 128, NumLayer = 0;
std::array<float, MXLAYER> Res0Layer{}, Res0Error{}, Thk0Layer{}, Thk0Error{};

int32_t iSurveyType = 2;
int32_t iLengthUnit = 1;
int32_t iTemUnit = 1;

std::string layout_version() {
    const auto& p = prg::current();
    // The front end and the engine share one layout name.
    const std::string sName =
        prg::is(prg::id::kaspero) || prg::is(prg::id::braxenol) ? "KASPERO" : str_util::str_upcase(p.sPrgName);
    return sName + " v" + p.sVersn;
}

std::string creation_text() {
    const auto t = clock_util::now();
    return "From " + str_util::str_upcase(prg::current().sPrgName) + " v" + prg::current().sVersn +
           "  Date:" + clock_util::ddmmyyyy(t) + "  Time:" + clock_util::hhmmss(t);
}

int32_t ivx_namelist_initialize() {
    ProgramVersion = layout_version();
    JobName.clear();
    JobArea.clear();
    JobFor.clear();
    JobBy.clear();
    JobNumber.clear();
    JobDate.clear();
    LineName.clear();
    LineNumber = 0.0f;
    LineAzimuth = fMissing;
    Header = {creation_text(), "", "", ""};
    Project.clear();
    Line.clear();
    Client.clear();
    iSurveyType = 2;
    SurveyType = STEMTYPE[1];
    iLengthUnit = 1;
    LengthUnits = SLENGTHUNIT[0];
    StnScale = 1.0f;
    iTemUnit = 1;
    TemUnits = STEMUNIT[0];
    TxStn = 0.0;
    NTxTurn = 1;
    XTxLength = 100.0f;
    YTxLength = 100.0f;
    XTxCenter = 0.0;
    YTxCenter = 0.0;
    TxAzimuth = 90.0f;
    TxRamp = 50.0f;
    TxFreq = 1.0f;
    RepRate = -1.0f;
    NTxWF = 0;
    TxWFT0 = 0.0f;
    TxWFT.fill(0.0f);
    TxWFI.fill(0.0f);
    RxArea = 10000.0f;
    XRxOffset = 0.0f;
    YRxOffset = 0.0f;
    ErrorFloor = 1.0f;
    DataCutoff = 100.0f;
    dpWeight = 1.0f;
    dxWeight = 1.0f;
    dzWeight = 3.0f;
    dzzWeight = 1.0f;
    NIteration = 8;
    NumStn = 2048;
    NumTW = 128;
    NumLayer = 0;
    Res0Layer.fill(0.0f);
    Res0Error.fill(500.0f);
    Thk0Layer.fill(0.0f);
    Thk0Error.fill(500.0f);
    MTW = 0;
    MLayer = 0;
    fTWRatio = 0.0f;
    return 0;
}

namespace {

// The setting left-adjusted and in capitals, as the checks inspect it.
std::string normalised(const std::string& s) { return str_util::str_upcase(str_util::trim(s)); }

}  // namespace

void ivx_check_lengthunits() {
    const std::string s = normalised(LengthUnits);
    iLengthUnit = !s.empty() && s[0] == 'F' ? 2 : 1;
    LengthUnits = SLENGTHUNIT[static_cast<std::size_t>(iLengthUnit - 1)];
}

void ivx_check_temunits() {
    const std::string s = normalised(TemUnits).substr(0, 4);
    iTemUnit = s.find("NV") != std::string::npos ? 2 : 1;
    TemUnits = STEMUNIT[static_cast<std::size_t>(iTemUnit - 1)];
}

void ivx_check_surveytype() {
    const std::string s = normalised(SurveyType);
    const char c = s.empty() ? ' ' : s[0];
    iSurveyType = c == 'C' ? 4 : c == 'I' ? 3 : c == 'M' ? 2 : c == 'F' ? 1 : 2;
    SurveyType = STEMTYPE[static_cast<std::size_t>(iSurveyType - 1)];
}

namespace {

void default_waveform() {
    NTxWF = 4;
    TxWFT[0] = 0.0f;
    TxWFI[0] = 0.0f;
    TxWFT[1] = 0.002f * TxRamp;
    TxWFI[1] = 1.0f;
    TxWFT[2] = 250.0f / TxFreq;
    TxWFI[2] = 1.0f;
    TxWFT[3] = 250.0f / TxFreq + 0.001f * TxRamp;
    TxWFI[3] = 0.0f;
    TxWFT0 = TxWFT[3];
}

std::string fmt(std::string_view sFormat, std::initializer_list<fortran_format::value> values) {
    return fortran_format::write(sFormat, values).value_or(std::string());
}

log_file::message warning(const std::string& sLine2, const std::string& sLine3) {
    return {{"IVX_Check_TxWaveform.WARNING", sLine2, sLine3}};
}

const char* const sReset = "Will reset to default waveform shape using TxFreq & TxRamp";

}  // namespace

void ivx_check_txwaveform(const log_file::report_to& say) {
    TxRamp = std::clamp(TxRamp, 0.1f, 9.9E5f);
    TxFreq = std::clamp(TxFreq, 0.01f, 1024.0f);
    const float q = (1.0f / TxFreq) * 2.5E5f;
    if (TxRamp > q) {
        say(warning(fmt("(2(A,1P,G14.4),A)", {"TxRamp=", TxRamp, " usec > TxWaveform/4=", q, " usec"}),
             fmt("(A,1P,G14.4,A)", {"TxWaveform/4 usec = 1E6/(4*TxFreq), where TxFreq=", TxFreq, " hertz"})));
    }
    if (NTxWF < 2) {
        default_waveform();
        return;
    }
    NTxWF = std::min(NTxWF, MXTXWF);
    for (int32_t k = 1; k < NTxWF; ++k) {
        const float fNext = TxWFT[static_cast<std::size_t>(k)];
        const float fThis = TxWFT[static_cast<std::size_t>(k - 1)] + 1.0E-6f;
        if (fThis >= fNext) {
            say(warning(fmt("(2(A,I0,A,1P,G14.5),A)", {"TxWFT(", k, ")=", fThis, " >= TxWFT(", k + 1, ")=", fNext, " msec"}),
                 sReset));
            default_waveform();
            return;
        }
    }
    for (int32_t k = 1; k <= NTxWF; ++k) {
        const float t = TxWFT[static_cast<std::size_t>(k - 1)];
        const float a = TxWFI[static_cast<std::size_t>(k - 1)];
        if (t > TxWFT0) {
            say(warning(fmt("(A,I0,2(A,1P,G14.5),A)", {"TxWFT(", k, ")=", t, " > fTxWFT0=", TxWFT0, " msec"}), sReset));
            default_waveform();
            return;
        }
        if (std::fabs(a) > 1.0f) {
            say(warning(fmt("(A,I0,A,1P,G14.5,A)", {"ABS{TxWFI(", k, ")=", a, "} > 1.0"}), sReset));
            default_waveform();
            return;
        }
    }
}

int32_t ivx_from_md() {
    using mdp_data::MdJob, mdp_data::MdLine, mdp_data::MdSurvey, mdp_data::MdUnit, mdp_data::MdTx,
        mdp_data::MdRx;
    auto take = [](std::string& sSetting, const std::string& sValue, std::size_t n) {
        if (!str_util::is_blank(sValue)) sSetting = str_util::cut(sValue, n);
    };
    take(JobName, MdJob.sName, 128);
    take(JobArea, MdJob.sArea, 128);
    take(JobFor, MdJob.sFor, 128);
    take(JobBy, MdJob.sBy, 128);
    take(JobNumber, MdJob.sNumber, 16);
    take(JobDate, MdJob.sDate, 16);
    take(LineName, MdLine.sName, 16);
    if (is_set(MdLine.dNumber)) LineNumber = static_cast<float>(MdLine.dNumber);
    if (is_set(MdLine.fAzimuth)) LineAzimuth = MdLine.fAzimuth;
    // LOT and CNT are coincident-loop variants.
    iSurveyType = std::clamp(MdSurvey.iTemArray, 1, 4);
    SurveyType = STEMTYPE[static_cast<std::size_t>(iSurveyType - 1)];
    iLengthUnit = std::clamp(MdUnit.iLength, 1, 2);
    LengthUnits = SLENGTHUNIT[static_cast<std::size_t>(iLengthUnit - 1)];
    const float fUnit = FLENGTHUNIT[static_cast<std::size_t>(iLengthUnit - 1)];
    if (MdTx.lStn > 0) TxStn = MdTx.dStn;
    if (MdTx.NTurn > 0) NTxTurn = MdTx.NTurn;
    if (MdTx.fLength[0] > 0.01f) XTxLength = MdTx.fLength[0] / fUnit;
    if (MdTx.fLength[1] > 0.01f) YTxLength = MdTx.fLength[1] / fUnit;
    if (is_set(MdTx.dUTMC[0])) XTxCenter = MdTx.dUTMC[0];
    if (is_set(MdTx.dUTMC[1])) YTxCenter = MdTx.dUTMC[1];
    if (MdTx.fRamp > 0.0f) TxRamp = MdTx.fRamp;
    if (MdTx.fFreq > 0.0f) TxFreq = MdTx.fFreq;
    TxAzimuth = MdTx.lHPR >= MdLine.lAzimuth ? MdTx.fHPR[0] : MdLine.fAzimuth;
    if (MdRx.fArea0 > 0.0f) RxArea = MdRx.fArea0;
    return 0;
}

}  // namespace ivx_data
