// Reading and writing the namelist block &KASPERO of the control file.
#include "inversion_files/ivx_data.h"
#include "inversion_files/files_shared.h"

#include "common/clock_util.h"
#include "common/log_file.h"
#include "common/namelist.h"
#include "common/prg.h"
#include "common/real_util.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace ivx_data {


namespace {

// Lines of limited values in one warning (its first line says what they are).
constexpr std::size_t MXLIMITLINES = log_file::MErrLines - 1;

// Counts of the array values a read assigned (the highest element set).
struct read_counts {
    int32_t NumLayer = 0;
    int32_t Res0Layer = 0;
    int32_t Thk0Layer = 0;
};

std::vector<namelist::item> kaspero_items(control_file& cf, read_counts& n) {
    using namelist::item;
    return {
        item{"ProgramVersion", &cf.ProgramVersion, 1, 32, false},
        item{"JobName", &cf.JobName, 1, 128, false},
        item{"JobArea", &cf.JobArea, 1, 128, false},
        item{"JobFor", &cf.JobFor, 1, 128, false},
        item{"JobBy", &cf.JobBy, 1, 128, false},
        item{"JobNumber", &cf.JobNumber, 1, 16, false},
        item{"JobDate", &cf.JobDate, 1, 16, false},
        item{"LineName", &cf.LineName, 1, 16, false},
        item{"LineNumber", &cf.LineNumber, 1, 0, false},
        item{"LineAzimuth", &cf.LineAzimuth, 1, 0, false},
        item{"Header", cf.Header.data(), MXHEADER, 128, true},
        item{"Project", &cf.Project, 1, 128, false},
        item{"Line", &cf.Line, 1, 16, false},
        item{"Client", &cf.Client, 1, 128, false},
        item{"SurveyType", &cf.SurveyType, 1, 16, false},
        item{"LengthUnits", &cf.LengthUnits, 1, 3, false},
        item{"StnScale", &cf.StnScale, 1, 0, false},
        item{"TemUnits", &cf.TemUnits, 1, 8, false},
        item{"TxStn", &cf.TxStn, 1, 0, false},
        item{"NTxTurn", &cf.NTxTurn, 1, 0, false},
        item{"XTxLength", &cf.XTxLength, 1, 0, false},
        item{"YTxLength", &cf.YTxLength, 1, 0, false},
        item{"XTxCenter", &cf.XTxCenter, 1, 0, false},
        item{"YTxCenter", &cf.YTxCenter, 1, 0, false},
        item{"TxAzimuth", &cf.TxAzimuth, 1, 0, false},
        item{"TxRamp", &cf.TxRamp, 1, 0, false},
        item{"TxFreq", &cf.TxFreq, 1, 0, false},
        item{"RepRate", &cf.RepRate, 1, 0, false},
        item{"NTxWF", &cf.NTxWF, 1, 0, false},
        item{"TxWFT0", &cf.TxWFT0, 1, 0, false},
        item{"TxWFT", cf.TxWFT.data(), MXTXWF, 0, false},
        item{"TxWFI", cf.TxWFI.data(), MXTXWF, 0, false},
        item{"RxArea", &cf.RxArea, 1, 0, false},
        item{"XRxOffset", &cf.XRxOffset, 1, 0, false},
        item{"YRxOffset", &cf.YRxOffset, 1, 0, false},
        item{"ErrorFloor", &cf.ErrorFloor, 1, 0, false},
        item{"DataCutoff", &cf.DataCutoff, 1, 0, false},
        item{"dpWeight", &cf.dpWeight, 1, 0, false},
        item{"dxWeight", &cf.dxWeight, 1, 0, false},
        item{"dzWeight", &cf.dzWeight, 1, 0, false},
        item{"dzzWeight", &cf.dzzWeight, 1, 0, false},
        item{"NIteration", &cf.NIteration, 1, 0, false},
        item{"NumStn", &cf.NumStn, 1, 0, false},
        item{"NumTW", &cf.NumTW, 1, 0, false},
        item{"NumLayer", &cf.NumLayer, 1, 0, false, &n.NumLayer},
        item{"Res0Layer", cf.Res0Layer.data(), MXLAYER, 0, false, &n.Res0Layer},
        item{"Res0Error", cf.Res0Error.data(), MXLAYER, 0, false},
        item{"Thk0Layer", cf.Thk0Layer.data(), MXLAYER, 0, false, &n.Thk0Layer},
        item{"Thk0Error", cf.Thk0Error.data(), MXLAYER, 0, false},
    };
}

// Seven significant digits: all a 4-byte value holds of the decimal it was
// read from, trailing zeros dropped.
constexpr std::string_view kAllDigits = "(1P,G14.7E1)";

// A value as the user would have typed it: as many digits as it holds.
std::string value_text(float v) { return str_util::str_write_r4(v, kAllDigits); }
std::string value_text(double v) { return str_util::str_write_r8(v, "(1P,G16.9E2)"); }
std::string value_text(int32_t v) { return str_util::str_write_i4(v); }

// Out-of-range values are limited to their bounds; each one limited is noted
// ("XTxLength=-100, used as 0.1"), for the warning and for the rewrite,
// which then keeps the original.
template <class T>
void limit(control_file& cf, std::string_view sKey, T& v, T lo, T hi) {
    const T was = v;
    v = std::clamp(v, lo, hi);
    if (v != was) cf.sLimited.push_back(std::string(sKey) + "=" + value_text(was) + ", used as " + value_text(v));
}

void limit_if_set(control_file& cf, std::string_view sKey, float& v, float lo, float hi) {
    if (is_set(v)) limit(cf, sKey, v, lo, hi);
}

// Out-of-range values are limited, in this order.
void bring_into_range(control_file& cf, const read_counts& n, const log_file::report_to& say) {
    ivx_check_lengthunits(cf);
    if (cf.StnScale < 0.0f) {
        cf.sLimited.push_back("StnScale=" + value_text(cf.StnScale) + ", used as " + value_text(-cf.StnScale));
        cf.StnScale = -cf.StnScale;
    }
    limit(cf, "StnScale", cf.StnScale, 1.0E-6f, 1.0E6f);
    ivx_check_temunits(cf);
    ivx_check_surveytype(cf);
    limit_if_set(cf, "LineAzimuth", cf.LineAzimuth, -360.0f, 360.0f);
    limit(cf, "TxStn", cf.TxStn, -9.9E8, 9.9E9);
    limit(cf, "XTxCenter", cf.XTxCenter, -9.9E8, 9.9E9);
    limit(cf, "YTxCenter", cf.YTxCenter, -9.9E8, 9.9E9);
    limit(cf, "XTxLength", cf.XTxLength, 0.1f, 9.9E5f);
    limit(cf, "YTxLength", cf.YTxLength, 0.1f, 9.9E5f);
    limit_if_set(cf, "TxAzimuth", cf.TxAzimuth, -360.0f, 360.0f);
    limit(cf, "NTxTurn", cf.NTxTurn, 1, 32);
    if (cf.RepRate > 0.0f) cf.TxFreq = cf.RepRate;
    limit(cf, "TxRamp", cf.TxRamp, 0.1f, 9.9E5f);
    limit(cf, "TxFreq", cf.TxFreq, 0.01f, 1024.0f);
    ivx_check_txwaveform(cf, say);
    limit(cf, "RxArea", cf.RxArea, 1.0f, 9.9E9f);
    limit(cf, "XRxOffset", cf.XRxOffset, -9.9E8f, 9.9E9f);
    limit(cf, "YRxOffset", cf.YRxOffset, -9.9E8f, 9.9E9f);
    limit(cf, "Niteration", cf.NIteration, 0, 32);
    limit(cf, "dpWeight", cf.dpWeight, 0.01f, 100.0f);
    limit(cf, "dxWeight", cf.dxWeight, 0.01f, 100.0f);
    limit(cf, "dzWeight", cf.dzWeight, 0.01f, 100.0f);
    limit(cf, "dzzWeight", cf.dzzWeight, 0.01f, 100.0f);
    limit(cf, "DataCutoff", cf.DataCutoff, 0.1f, 9999.9f);
    limit(cf, "ErrorFloor", cf.ErrorFloor, 0.1f, 9999.9f);
    // The record capacity follows NumStn; a bound keeps a bad file from
    // exhausting memory.
    cf.NumStn = std::clamp(cf.NumStn, 16, MXNUMSTN);
    cf.NumTW = std::max(cf.NumTW, 16);
    // The layer count of the carried prior model is not written; a file that
    // carries the model without it gets it back from the lists read.
    if (n.NumLayer == 0) {
        cf.NumLayer = std::max(n.Res0Layer, n.Thk0Layer > 0 ? n.Thk0Layer + 1 : 0);
    }
    limit(cf, "NumLayer", cf.NumLayer, 0, MXLAYER);
    if (!str_util::is_blank(cf.Project)) cf.JobName = cf.Project;
    if (!str_util::is_blank(cf.Client)) cf.JobFor = cf.Client;
    if (!str_util::is_blank(cf.Line)) cf.LineName = cf.Line;
}

}  // namespace

int32_t ivx_namelist_read(control_file& cf, std::istream& in, const std::string& sFile, const log_file::report_to& say) {
    files::log_note(say, {"Reading namelist data from", sFile});
    cf.Project.clear();
    cf.Line.clear();
    cf.Client.clear();
    cf.RepRate = -1.0f;
    ivx_namelist_initialize(cf);

    read_counts n;
    namelist::syntax opts;
    opts.bRepeat = false;
    opts.bNull = false;
    opts.bBareText = false;
    const namelist::outcome r = namelist::read_group(in, "KASPERO", kaspero_items(cf, n), opts);
    if (r.status != 0) {
        if (r.kind == namelist::fault::no_group || r.kind == namelist::fault::end_of_file)
            say({{"ERROR while reading input *.ivx file namelist block", "Unexpected end-of-file."}});
        else
            say({{"ERROR while reading *.ivx file namelist block near line:", str_util::cut(r.sLine, 128)}});
        return 1;
    }

    std::vector<std::string> header{" ", "Input-model-file header:"};
    for (const auto& h : cf.Header) {
        if (!str_util::is_blank(h)) header.push_back(h);
    }
    header.push_back(" ");
    files::log_note(say, std::move(header));
    cf.sLimited.clear();
    bring_into_range(cf, n, say);
    // Each value limited is said, in the log, the error file and a box; a
    // rewrite of the file keeps the original (ivx_write).
    for (std::size_t i = 0; i < cf.sLimited.size(); i += MXLIMITLINES) {
        log_file::message m{{"IVX_Read.WARNING: out-of-range values in " + files::name_part(sFile) + " are limited:"}};
        for (std::size_t k = i; k < std::min(cf.sLimited.size(), i + MXLIMITLINES); ++k) {
            m.lines.push_back(cf.sLimited[k]);
            files::log_note(say, {"WARNING: " + cf.sLimited[k]});
        }
        say(m);
    }
    return 0;
}

namespace {

// An azimuth is written as a whole number of degrees; a missing one (or one
// no whole number holds) is not written at all.
bool azimuth_writable(float v) { return is_set(v) && real_util::nint_i4(v).has_value(); }
std::string azimuth_text(float v) { return str_util::str_write_i4(*real_util::nint_i4(v)); }

std::string list_r4(const float* v, int32_t n, const char* sFormat) {
    std::string s;
    for (int32_t i = 0; i < n; ++i) {
        if (i > 0) s += ',';
        s += str_util::str_write_r4(v[i], sFormat);
    }
    return s;
}

}  // namespace

int32_t ivx_namelist_write(control_file& cf, std::ostream& out) {
    if (cf.NTrn > 0) {
        cf.NumTW = 0;
        for (int32_t i = 0; i < cf.NTrn; ++i) cf.NumTW = std::max(cf.NumTW, cf.hTrn[static_cast<std::size_t>(i)].NTW);
    }
    const auto now = clock_util::now();
    cf.ProgramVersion = layout_version();
    const auto& p = prg::current();
    const auto q2 = [](std::string_view s) { return namelist::quote(s, '"'); };
    const auto q1 = [](std::string_view s) { return namelist::quote(s, '\''); };

    out << "\"//From " << str_util::str_upcase(p.sPrgName) << " v" << p.sVersn << "  Date:"
        << clock_util::ddmmyyyy(now) << "  Time:" << clock_util::hhmmss(now) << "\"\n";
    out << "&KASPERO\n";
    out << "ProgramVersion=" << q2(cf.ProgramVersion) << '\n';
    for (int32_t i = 0; i < MXHEADER; ++i) {
        const std::string& h = cf.Header[static_cast<std::size_t>(i)];
        if (!str_util::is_blank(h)) out << "Header(" << i + 1 << ")=" << q1(str_util::trim_right(h)) << ",\n";
    }
    out << "JobName=" << q2(str_util::trim_right(cf.JobName)) << '\n';
    out << "JobArea=" << q2(str_util::trim_right(cf.JobArea)) << '\n';
    out << "JobBy=" << q2(str_util::trim_right(cf.JobBy)) << '\n';
    out << "JobFor=" << q2(str_util::trim_right(cf.JobFor)) << '\n';
    out << "JobNumber=" << q2(str_util::trim_right(cf.JobNumber)) << '\n';
    out << "JobDate=" << q2(str_util::trim_right(cf.JobDate)) << '\n';
    out << "LineName=" << q2(str_util::trim_right(cf.LineName)) << '\n';
    out << "LineNumber=" << str_util::str_write_r4(cf.LineNumber, "(F14.3)") << '\n';
    // A missing azimuth is left out, so that it reads back as missing.
    if (azimuth_writable(cf.LineAzimuth)) out << "LineAzimuth=" << azimuth_text(cf.LineAzimuth) << '\n';
    const auto idx = [](int32_t i, std::size_t n) { return static_cast<std::size_t>(std::clamp<int32_t>(i, 1, static_cast<int32_t>(n)) - 1); };
    out << "SurveyType='" << STEMTYPE[idx(cf.iSurveyType, 4)] << "',TEMUnits='" << STEMUNIT[idx(cf.iTemUnit, 3)]
        << "',LengthUnits='" << SLENGTHUNIT[idx(cf.iLengthUnit, 2)] << "',StnScale=" << str_util::str_write_r4(cf.StnScale, "(F14.4)")
        << '\n';
    out << "XTxLength=" << str_util::str_write_r4(cf.XTxLength, "(F12.3)") << ",YTxLength=" << str_util::str_write_r4(cf.YTxLength, "(F12.3)");
    if (azimuth_writable(cf.TxAzimuth)) out << ",TxAzimuth=" << azimuth_text(cf.TxAzimuth);
    out << ",NTxTurn=" << str_util::str_write_i4(cf.NTxTurn) << '\n';
    // The transmitter's and receiver's values keep the digits they were
    // given (a 12.5 m coil's 156.25 m^2, a base frequency of 16.6667 Hz):
    // every value of the run depends on them.
    out << "TxFreq=" << str_util::str_write_r4(cf.TxFreq, kAllDigits) << ",TxRamp=" << str_util::str_write_r4(cf.TxRamp, kAllDigits)
        << '\n';
    // Every waveform the check accepts (two points or more) is written, so
    // that it survives a re-read.
    if (cf.NTxWF >= 2) {
        const int32_t n = std::min(cf.NTxWF, MXTXWF);
        out << "NTxWF=" << str_util::str_write_i4(n) << ", TxWFT0=" << str_util::str_write_r4(cf.TxWFT0, "(F14.5)") << '\n';
        out << "TxWFT=" << list_r4(cf.TxWFT.data(), n, "(F14.5)") << '\n';
        out << "TxWFI=" << list_r4(cf.TxWFI.data(), n, "(F14.5)") << '\n';
    }
    out << "TxStn=" << str_util::str_write_r8(cf.TxStn, "(F14.3)") << ",XTxCenter=" << str_util::str_write_r8(cf.XTxCenter, "(F14.1)")
        << ",YTxCenter=" << str_util::str_write_r8(cf.YTxCenter, "(F14.1)") << '\n';
    out << "XRxOffset=" << str_util::str_write_r4(cf.XRxOffset, "(F12.1)") << ",YRxOffset=" << str_util::str_write_r4(cf.YRxOffset, "(F12.1)")
        << ",RxArea=" << str_util::str_write_r4(cf.RxArea, kAllDigits) << '\n';
    out << "dpWeight=" << str_util::str_write_r4(cf.dpWeight, "(F12.3)") << ",dxWeight=" << str_util::str_write_r4(cf.dxWeight, "(F12.3)")
        << ",dzWeight=" << str_util::str_write_r4(cf.dzWeight, "(F12.3)") << ",dzzWeight=" << str_util::str_write_r4(cf.dzzWeight, "(F12.3)")
        << ",Niteration=" << str_util::str_write_i4(cf.NIteration) << '\n';
    out << "ErrorFloor=" << str_util::str_write_r4(cf.ErrorFloor, "(F12.2)") << ",DataCutoff=" << str_util::str_write_r4(cf.DataCutoff, "(F12.2)")
        << '\n';
    const int32_t nLayer = std::clamp(cf.NumLayer, 0, MXLAYER);
    if (nLayer > 0 && cf.Res0Layer[0] > 0.0f) {
        out << "Res0Layer=" << list_r4(cf.Res0Layer.data(), nLayer, "(1P,G11.4E1)") << '\n';
        out << "Res0Error=" << list_r4(cf.Res0Error.data(), nLayer, "(F12.2)") << '\n';
    }
    if (nLayer > 1 && cf.Thk0Layer[0] > 0.0f) {
        out << "Thk0Layer=" << list_r4(cf.Thk0Layer.data(), nLayer - 1, "(F12.3)") << '\n';
        out << "Thk0Error=" << list_r4(cf.Thk0Error.data(), nLayer - 1, "(F12.2)") << '\n';
    }
    out << "NumStn=" << str_util::str_write_i4(cf.NTrn) << ",NumTW=" << str_util::str_write_i4(cf.NumTW) << '\n';
    out << "/\n";
    return 0;
}

}  // namespace ivx_data
