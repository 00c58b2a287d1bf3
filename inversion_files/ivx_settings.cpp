// The settings of the namelist group &KASPERO: defaults, the checks that
// normalise unit and type texts and the transmitter waveform, and the copy of
// survey metadata into the settings.
#include "inversion_files/ivx_data.h"
#include "inversion_files/ivx_keys.h"

#include "common/clock_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "metadata/mdp_data.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

namespace ivx_data {

// Gives the &KASPERO settings their defaults, normalises what was read into them, and overwrites
// them from survey metadata. Survey type, length unit and TEM unit are each held twice, as an
// index from 1 and as the name at index - 1 of a table; the code sets the index first and takes
// the text from it, so the two agree. Defaults come from the key table and have to be in place
// before a read, since a key the file omits keeps its default. The waveform check works on TxRamp
// and TxFreq and falls back to a shape built from them.
std::string layout_version() {
    const auto& p = prg::current();
    // The front end and the engine share one layout name.
    const std::string sName =
        prg::is(prg::id::kaspero) || prg::is(prg::id::braxenol) ? "KASPERO" : str_util::str_upcase(p.sPrgName);
    return sName + " v" + p.sVersn;
}

// One clock reading serves both date and time, so the two cannot fall on either side of midnight.
std::string creation_text() {
    const auto t = clock_util::now();
    return "From " + str_util::str_upcase(prg::current().sPrgName) + " v" + prg::current().sVersn +
           "  Date:" + clock_util::ddmmyyyy(t) + "  Time:" + clock_util::hhmmss(t);
}

// Each key leads to its member through k.where, and the member's type decides how it is emptied or
// filled. The notes in sLimited and sCutTexts are left alone; ivx_namelist_read clears those
// itself.
int32_t ivx_namelist_initialize(control_file& cf) {
    for (const keys::key& k : keys::all()) {
        std::visit(
            [&](auto p) {
                auto& v = cf.*p;
                using T = std::remove_reference_t<decltype(v)>;
                // The order of these tests matters: std::string has the arithmetic value_type char
                // and would otherwise be taken for an array of numbers, and a plain number has no
                // value_type to ask for.
                if constexpr (std::is_same_v<T, std::string>) {
                    v.clear();
                } else if constexpr (std::is_arithmetic_v<T>) {
                    v = static_cast<T>(k.dDefault);
                } else if constexpr (std::is_arithmetic_v<typename T::value_type>) {
                    v.fill(static_cast<typename T::value_type>(k.dDefault));
                } else {
                    v.fill(std::string());
                }
            },
            k.where);
    }
    // These follow the loop because it has just blanked the texts they set.
    cf.ProgramVersion = layout_version();
    cf.Header[0] = creation_text();
    // The unit and type texts are the names of their default indices.
    cf.iSurveyType = static_cast<int32_t>(keys::of(&control_file::SurveyType).dDefault);
    cf.SurveyType = STEMTYPE[static_cast<std::size_t>(cf.iSurveyType - 1)];
    cf.iLengthUnit = static_cast<int32_t>(keys::of(&control_file::LengthUnits).dDefault);
    cf.LengthUnits = SLENGTHUNIT[static_cast<std::size_t>(cf.iLengthUnit - 1)];
    cf.iTemUnit = static_cast<int32_t>(keys::of(&control_file::TemUnits).dDefault);
    cf.TemUnits = STEMUNIT[static_cast<std::size_t>(cf.iTemUnit - 1)];
    cf.MTW = 0;
    cf.MLayer = 0;
    cf.fTWRatio = 0.0f;
    return 0;
}

namespace {

// The setting left-adjusted and in capitals, as the checks inspect it.
std::string normalised(const std::string& s) { return str_util::str_upcase(str_util::trim(s)); }

}  // namespace

// Only the first letter counts: " feet" gives 2, while "m", a blank or an unknown text gives 1.
// The text is then replaced by the table's name for that index.
void ivx_check_lengthunits(control_file& cf) {
    const std::string s = normalised(cf.LengthUnits);
    cf.iLengthUnit = !s.empty() && s[0] == 'F' ? 2 : 1;
    cf.LengthUnits = SLENGTHUNIT[static_cast<std::size_t>(cf.iLengthUnit - 1)];
}

// NV may stand anywhere within the first four characters: "nV/A" gives 2, but "ABCNV" is cut to
// "ABCN" and gives 1.
void ivx_check_temunits(control_file& cf) {
    const std::string s = normalised(cf.TemUnits).substr(0, 4);
    cf.iTemUnit = s.find("NV") != std::string::npos ? 2 : 1;
    cf.TemUnits = STEMUNIT[static_cast<std::size_t>(cf.iTemUnit - 1)];
}

// The first letter decides; a blank or unknown text becomes type 2, whatever default the key table
// holds.
void ivx_check_surveytype(control_file& cf) {
    const std::string s = normalised(cf.SurveyType);
    const char c = s.empty() ? ' ' : s[0];
    cf.iSurveyType = c == 'C' ? 4 : c == 'I' ? 3 : c == 'M' ? 2 : c == 'F' ? 1 : 2;
    cf.SurveyType = STEMTYPE[static_cast<std::size_t>(cf.iSurveyType - 1)];
}

namespace {

// Times are in msec while TxRamp is in usec, so 0.001 * TxRamp is one ramp, and the rise takes
// two. 250 / TxFreq is a quarter period. TxFreq = 25 and TxRamp = 100 give the times 0, 0.2, 10
// and 10.1 with currents 0, 1, 1 and 0, and TxWFT0 = 10.1.
void default_waveform(control_file& cf) {
    cf.NTxWF = 4;
    cf.TxWFT[0] = 0.0f;
    cf.TxWFI[0] = 0.0f;
    cf.TxWFT[1] = 0.002f * cf.TxRamp;
    cf.TxWFI[1] = 1.0f;
    cf.TxWFT[2] = 250.0f / cf.TxFreq;
    cf.TxWFI[2] = 1.0f;
    cf.TxWFT[3] = 250.0f / cf.TxFreq + 0.001f * cf.TxRamp;
    cf.TxWFI[3] = 0.0f;
    cf.TxWFT0 = cf.TxWFT[3];
}

// A format that yields no text gives an empty line, so the warning is still said.
std::string fmt(std::string_view sFormat, std::initializer_list<fortran_format::value> values) {
    return fortran_format::write(sFormat, values).value_or(std::string());
}

log_file::message warning(const std::string& sLine2, const std::string& sLine3) {
    return {{"IVX_Check_TxWaveform.WARNING", sLine2, sLine3}};
}

const char* const sReset = "Will reset to default waveform shape using TxFreq & TxRamp";

}  // namespace

// The first test that fails replaces the whole waveform, TxWFT0 included, and ends the check, so
// at most one reset is reported. Fewer than two points means no waveform was given, and the
// default is taken without a warning.
void ivx_check_txwaveform(control_file& cf, const log_file::report_to& say) {
    // TxFreq is a divisor here and in default_waveform, so it is brought into its range before
    // either uses it.
    cf.TxRamp = keys::in_range(keys::of(&control_file::TxRamp), cf.TxRamp);
    cf.TxFreq = keys::in_range(keys::of(&control_file::TxFreq), cf.TxFreq);
    // A quarter period in usec: 25 hertz gives 10000. A longer ramp is reported but kept.
    const float q = (1.0f / cf.TxFreq) * 2.5E5f;
    if (cf.TxRamp > q) {
        say(warning(fmt("(2(A,1P,G14.4),A)", {"TxRamp=", cf.TxRamp, " usec > TxWaveform/4=", q, " usec"}),
             fmt("(A,1P,G14.4,A)", {"TxWaveform/4 usec = 1E6/(4*TxFreq), where TxFreq=", cf.TxFreq, " hertz"})));
    }
    if (cf.NTxWF < 2) {
        default_waveform(cf);
        return;
    }
    // The loops below index the arrays by NTxWF, so it may not exceed the MXTXWF points they hold.
    cf.NTxWF = std::min(cf.NTxWF, MXTXWF);
    for (int32_t k = 1; k < cf.NTxWF; ++k) {
        const float fNext = cf.TxWFT[static_cast<std::size_t>(k)];
        // Each time must exceed the one before by more than about 1.0E-6 msec. For large times the
        // addition is lost in float rounding, but equal times still fail because the test is >=.
        const float fThis = cf.TxWFT[static_cast<std::size_t>(k - 1)] + 1.0E-6f;
        if (fThis >= fNext) {
            say(warning(fmt("(2(A,I0,A,1P,G14.5),A)", {"TxWFT(", k, ")=", fThis, " >= TxWFT(", k + 1, ")=", fNext, " msec"}),
                 sReset));
            default_waveform(cf);
            return;
        }
    }
    for (int32_t k = 1; k <= cf.NTxWF; ++k) {
        const float t = cf.TxWFT[static_cast<std::size_t>(k - 1)];
        const float a = cf.TxWFI[static_cast<std::size_t>(k - 1)];
        // A point exactly at TxWFT0 passes, as the last point of the default shape does.
        if (t > cf.TxWFT0) {
            say(warning(fmt("(A,I0,2(A,1P,G14.5),A)", {"TxWFT(", k, ")=", t, " > fTxWFT0=", cf.TxWFT0, " msec"}), sReset));
            default_waveform(cf);
            return;
        }
        if (std::fabs(a) > 1.0f) {
            say(warning(fmt("(A,I0,A,1P,G14.5,A)", {"ABS{TxWFI(", k, ")=", a, "} > 1.0"}), sReset));
            default_waveform(cf);
            return;
        }
    }
}

// Most metadata replaces a setting only when it is given: not blank, not missing, or above its
// threshold. Survey type, length unit and TxAzimuth are assigned in any case.
int32_t ivx_from_md(control_file& cf) {
    using mdp_data::MdJob, mdp_data::MdLine, mdp_data::MdSurvey, mdp_data::MdUnit, mdp_data::MdTx,
        mdp_data::MdRx;
    auto take = [](std::string& sSetting, const std::string& sValue, std::size_t n) {
        if (!str_util::is_blank(sValue)) sSetting = str_util::cut(sValue, n);
    };
    take(cf.JobName, MdJob.sName, 128);
    take(cf.JobArea, MdJob.sArea, 128);
    take(cf.JobFor, MdJob.sFor, 128);
    take(cf.JobBy, MdJob.sBy, 128);
    take(cf.JobNumber, MdJob.sNumber, 16);
    take(cf.JobDate, MdJob.sDate, 16);
    take(cf.LineName, MdLine.sName, 16);
    // A float holds whole numbers exactly up to 16777216; longer line numbers lose their last
    // digits.
    if (is_set(MdLine.dNumber)) cf.LineNumber = static_cast<float>(MdLine.dNumber);
    if (is_set(MdLine.fAzimuth)) cf.LineAzimuth = MdLine.fAzimuth;
    // LOT and CNT are coincident-loop variants.
    cf.iSurveyType = std::clamp(MdSurvey.iTemArray, 1, 4);
    cf.SurveyType = STEMTYPE[static_cast<std::size_t>(cf.iSurveyType - 1)];
    // The unit has to be settled before the transmitter lengths, which are divided by its factor
    // below.
    cf.iLengthUnit = std::clamp(MdUnit.iLength, 1, 2);
    cf.LengthUnits = SLENGTHUNIT[static_cast<std::size_t>(cf.iLengthUnit - 1)];
    const float fUnit = FLENGTHUNIT[static_cast<std::size_t>(cf.iLengthUnit - 1)];
    if (MdTx.lStn > 0) cf.TxStn = MdTx.dStn;
    if (MdTx.NTurn > 0) cf.NTxTurn = MdTx.NTurn;
    if (MdTx.fLength[0] > 0.01f) cf.XTxLength = MdTx.fLength[0] / fUnit;
    if (MdTx.fLength[1] > 0.01f) cf.YTxLength = MdTx.fLength[1] / fUnit;
    if (is_set(MdTx.dUTMC[0])) cf.XTxCenter = MdTx.dUTMC[0];
    if (is_set(MdTx.dUTMC[1])) cf.YTxCenter = MdTx.dUTMC[1];
    if (MdTx.fRamp > 0.0f) cf.TxRamp = MdTx.fRamp;
    if (MdTx.fFreq > 0.0f) cf.TxFreq = MdTx.fFreq;
    // The transmitter's own heading wins when its l value is at least that of the line azimuth, so
    // a tie goes to the transmitter.
    cf.TxAzimuth = MdTx.lHPR >= MdLine.lAzimuth ? MdTx.fHPR[0] : MdLine.fAzimuth;
    if (MdRx.fArea0 > 0.0f) cf.RxArea = MdRx.fArea0;
    return 0;
}

}  // namespace ivx_data
