#include "inversion_files/ivx_keys.h"

#include "common/fortran_format.h"
#include "common/held_digits.h"
#include "common/namelist.h"
#include "common/real_util.h"
#include "common/str_util.h"

#include <limits>
#include <stdexcept>
#include <type_traits>

namespace ivx_data::keys {

namespace {

using cf_t = control_file;

// The transmitter's and receiver's values keep the digits they were given (a
// 12.5 m coil's 156.25 m^2, a base frequency of 16.6667 Hz): every value of
// the run depends on them. Seven significant digits are all a 4-byte value
// holds of the decimal it was read from; trailing zeros are dropped.
constexpr std::string_view kAllDigits = "(1P,G14.7E1)";

constexpr double k9E8 = 9.9E8, k9E9 = 9.9E9;

const key kKeys[] = {
    // The layout the file was written in; the writer puts its own.
    {.sName = "ProgramVersion", .where = &cf_t::ProgramVersion, .nLength = 32, .written = form::text},
    {.sName = "JobName", .where = &cf_t::JobName, .nLength = 128, .bUserText = true, .written = form::text,
     .sLabel = "Job Name"},
    {.sName = "JobArea", .where = &cf_t::JobArea, .nLength = 128, .bUserText = true, .written = form::text,
     .sLabel = "Job Area"},
    {.sName = "JobFor", .where = &cf_t::JobFor, .nLength = 128, .bUserText = true, .written = form::text,
     .sLabel = "Job For"},
    {.sName = "JobBy", .where = &cf_t::JobBy, .nLength = 128, .bUserText = true, .written = form::text,
     .sLabel = "Job By"},
    {.sName = "JobNumber", .where = &cf_t::JobNumber, .nLength = 16, .bUserText = true, .written = form::text},
    {.sName = "JobDate", .where = &cf_t::JobDate, .nLength = 16, .bUserText = true, .written = form::text},
    {.sName = "LineName", .where = &cf_t::LineName, .nLength = 16, .bUserText = true, .written = form::text,
     .sLabel = "Line Name"},
    {.sName = "LineNumber", .where = &cf_t::LineNumber, .limit = rule::limited, .lo = -k9E8, .hi = k9E9,
     .written = form::held, .sFormat = "(F14.3)", .sLabel = "Line Number", .sShown = "(F12.1)"},
    // Degrees east of north; a line without one is given one after its data
    // are read.
    {.sName = "LineAzimuth", .where = &cf_t::LineAzimuth, .dDefault = dMissing, .limit = rule::if_set, .lo = -360.0,
     .hi = 360.0, .written = form::whole, .sLabel = "Line Azimuth", .sUnit = " deg"},
    // Line 1 is the creation text of the file's first writing.
    {.sName = "Header", .where = &cf_t::Header, .nLength = 128, .bUserText = true, .written = form::text, .cQuote = '\'',
     .sLabel = "Descriptive Text"},
    {.sName = "Project", .where = &cf_t::Project, .nLength = 128, .bUserText = true, .limit = rule::legacy},
    {.sName = "Line", .where = &cf_t::Line, .nLength = 16, .bUserText = true, .limit = rule::legacy},
    {.sName = "Client", .where = &cf_t::Client, .nLength = 128, .bUserText = true, .limit = rule::legacy},
    // The unit and type texts are written as the names their checks chose.
    {.sName = "SurveyType", .where = &cf_t::SurveyType, .dDefault = 2, .nLength = 16, .limit = rule::checked,
     .written = form::text, .cQuote = '\''},
    {.sName = "LengthUnits", .where = &cf_t::LengthUnits, .dDefault = 1, .nLength = 3, .limit = rule::checked,
     .written = form::text, .cQuote = '\''},
    // Length units per unit of station number.
    {.sName = "StnScale", .where = &cf_t::StnScale, .dDefault = 1.0, .limit = rule::magnitude, .lo = 1.0E-6,
     .hi = 1.0E6, .written = form::held, .sFormat = "(F14.4)", .sLabel = "Station # Scale",
     .sShown = "(1P,G12.4E1)"},
    {.sName = "TEMUnits", .where = &cf_t::TemUnits, .dDefault = 1, .nLength = 8, .limit = rule::checked,
     .written = form::text, .cQuote = '\''},
    {.sName = "TxStn", .where = &cf_t::TxStn, .limit = rule::limited, .lo = -k9E8, .hi = k9E9,
     .written = form::held, .sFormat = "(F14.3)", .sLabel = "Fixed-Loop Tx.Stn", .sShown = "(F14.1)"},
    {.sName = "NTxTurn", .where = &cf_t::NTxTurn, .dDefault = 1, .limit = rule::limited, .lo = 1, .hi = 32,
     .written = form::number, .sLabel = "# Turns"},
    // The loop's sides and centre, in the file's length unit.
    {.sName = "XTxLength", .where = &cf_t::XTxLength, .dDefault = 100.0, .limit = rule::limited, .lo = 0.1,
     .hi = 9.9E5, .written = form::held, .sFormat = "(F12.3)", .sLabel = "Tx Loop Size, x along line",
     .sShown = "(F12.2)"},
    {.sName = "YTxLength", .where = &cf_t::YTxLength, .dDefault = 100.0, .limit = rule::limited, .lo = 0.1,
     .hi = 9.9E5, .written = form::held, .sFormat = "(F12.3)", .sLabel = "Tx Loop Size, y across line",
     .sShown = "(F12.2)"},
    {.sName = "XTxCenter", .where = &cf_t::XTxCenter, .limit = rule::limited, .lo = -k9E8, .hi = k9E9,
     .written = form::held, .sFormat = "(F14.1)", .sLabel = "FXL Tx Loop Center, East", .sShown = "(F12.0)"},
    {.sName = "YTxCenter", .where = &cf_t::YTxCenter, .limit = rule::limited, .lo = -k9E8, .hi = k9E9,
     .written = form::held, .sFormat = "(F14.1)", .sLabel = "FXL Tx Loop Center, North", .sShown = "(F12.0)"},
    {.sName = "TxAzimuth", .where = &cf_t::TxAzimuth, .dDefault = 90.0, .limit = rule::if_set, .lo = -360.0,
     .hi = 360.0, .written = form::whole, .sLabel = "Tx Loop x azm", .sUnit = " deg cw"},
    // Microseconds and hertz; the waveform check relies on their ranges.
    {.sName = "TxRamp", .where = &cf_t::TxRamp, .dDefault = 50.0, .limit = rule::limited, .lo = 0.1, .hi = 9.9E5,
     .written = form::number, .sFormat = kAllDigits, .sLabel = "Transmitter Ramp Time", .sUnit = " usec",
     .sShown = "(F12.3)"},
    {.sName = "TxFreq", .where = &cf_t::TxFreq, .dDefault = 1.0, .limit = rule::limited, .lo = 0.01, .hi = 1024.0,
     .written = form::number, .sFormat = kAllDigits, .sLabel = "Transmitter Frequency", .sUnit = " Hz",
     .sShown = "(0P,G12.4E1)"},
    {.sName = "RepRate", .where = &cf_t::RepRate, .dDefault = -1.0, .limit = rule::legacy},
    // The waveform (milliseconds, and the current as a fraction of the
    // peak) keeps every digit it was given: waveforms sampled finer than
    // the format's 10 ns are common.
    {.sName = "NTxWF", .where = &cf_t::NTxWF, .limit = rule::checked, .written = form::number},
    {.sName = "TxWFT0", .where = &cf_t::TxWFT0, .limit = rule::checked, .written = form::held, .sFormat = "(F14.5)"},
    {.sName = "TxWFT", .where = &cf_t::TxWFT, .limit = rule::checked, .written = form::held, .sFormat = "(F14.5)"},
    {.sName = "TxWFI", .where = &cf_t::TxWFI, .limit = rule::checked, .written = form::held, .sFormat = "(F14.5)"},
    // Square metres.
    {.sName = "RxArea", .where = &cf_t::RxArea, .dDefault = 10000.0, .limit = rule::limited, .lo = 1.0, .hi = k9E9,
     .written = form::number, .sFormat = kAllDigits},
    {.sName = "XRxOffset", .where = &cf_t::XRxOffset, .limit = rule::limited, .lo = -k9E8, .hi = k9E9,
     .written = form::held, .sFormat = "(F12.1)"},
    {.sName = "YRxOffset", .where = &cf_t::YRxOffset, .limit = rule::limited, .lo = -k9E8, .hi = k9E9,
     .written = form::held, .sFormat = "(F12.1)", .sLabel = "Tx-Rx Offset (across-line)", .sShown = "(F12.1)"},
    // Percent.
    {.sName = "ErrorFloor", .where = &cf_t::ErrorFloor, .dDefault = 1.0, .limit = rule::limited, .lo = 0.1,
     .hi = 9999.9, .written = form::held, .sFormat = "(F12.2)", .sLabel = "Data Error Floor", .sUnit = " %",
     .sShown = "(F12.1)"},
    {.sName = "DataCutoff", .where = &cf_t::DataCutoff, .dDefault = 100.0, .limit = rule::limited, .lo = 0.1,
     .hi = 9999.9, .written = form::held, .sFormat = "(F12.2)", .sLabel = "Drop Data with Error Above",
     .sUnit = " %", .sShown = "(F12.1)"},
    {.sName = "dpWeight", .where = &cf_t::dpWeight, .dDefault = 1.0, .limit = rule::limited, .lo = 0.01, .hi = 100.0,
     .written = form::held, .sFormat = "(F12.3)", .sLabel = "Background Model Weighting", .sShown = "(0P,G12.4E1)"},
    {.sName = "dxWeight", .where = &cf_t::dxWeight, .dDefault = 1.0, .limit = rule::limited, .lo = 0.01, .hi = 100.0,
     .written = form::held, .sFormat = "(F12.3)"},
    {.sName = "dzWeight", .where = &cf_t::dzWeight, .dDefault = 3.0, .limit = rule::limited, .lo = 0.01, .hi = 100.0,
     .written = form::held, .sFormat = "(F12.3)", .sLabel = "Vertical Smoothness Weighting",
     .sShown = "(0P,G12.4E1)"},
    {.sName = "dzzWeight", .where = &cf_t::dzzWeight, .dDefault = 1.0, .limit = rule::limited, .lo = 0.01,
     .hi = 100.0, .written = form::held, .sFormat = "(F12.3)"},
    {.sName = "Niteration", .where = &cf_t::NIteration, .dDefault = 8, .limit = rule::limited, .lo = 0, .hi = 32,
     .written = form::number, .sLabel = "Maximum # of Iterations"},
    // Where the records start (a file with more soundings makes them grow);
    // a bound keeps a bad file from exhausting memory. The writer writes the
    // number of soundings.
    {.sName = "NumStn", .where = &cf_t::NumStn, .dDefault = 2048, .limit = rule::sized, .lo = 16, .hi = MXNUMSTN,
     .written = form::number},
    {.sName = "NumTW", .where = &cf_t::NumTW, .dDefault = 128, .limit = rule::sized, .lo = 16,
     .hi = std::numeric_limits<int32_t>::max(), .written = form::number},
    // The carried prior model; its layer count is not written (a read gets
    // it back from the lists).
    {.sName = "NumLayer", .where = &cf_t::NumLayer, .limit = rule::limited, .lo = 0, .hi = MXLAYER},
    {.sName = "Res0Layer", .where = &cf_t::Res0Layer, .written = form::held, .sFormat = "(1P,G11.4E1)"},
    {.sName = "Res0Error", .where = &cf_t::Res0Error, .dDefault = 500.0, .written = form::held, .sFormat = "(F12.2)"},
    {.sName = "Thk0Layer", .where = &cf_t::Thk0Layer, .written = form::held, .sFormat = "(F12.3)"},
    {.sName = "Thk0Error", .where = &cf_t::Thk0Error, .dDefault = 500.0, .written = form::held, .sFormat = "(F12.2)"},
};

}  // namespace

std::span<const key> all() { return kKeys; }

const key& of(member m) {
    for (const key& k : kKeys)
        if (k.where == m) return k;
    throw std::logic_error("a setting of the control file without a key");
}

int32_t size_of(const key& k) {
    return std::visit(
        [](auto p) -> int32_t {
            using T = std::remove_reference_t<decltype(std::declval<control_file&>().*p)>;
            if constexpr (requires { std::tuple_size<T>::value; })
                return static_cast<int32_t>(std::tuple_size<T>::value);
            else
                return 1;
        },
        k.where);
}

namespace {

// v with sFormat widened to the digits it holds. The compact writers keep
// sixteen characters, the blanks before the number among them: a value
// whose widened text is longer (a waveform time of 0.0001234567 ms, a
// fraction of a degree) is written as that text without its blanks.
template <class T>
std::string held_text(T v, std::string_view sFormat) {
    const std::string f = held_digits::format_for(v, sFormat);
    std::string s = std::is_same_v<T, float> ? str_util::str_write_r4(static_cast<float>(v), f)
                                             : str_util::str_write_r8(static_cast<double>(v), f);
    if (s != "*" || f == sFormat || !is_set(static_cast<double>(v))) return s;
    const auto text = fortran_format::write(f, {v});
    if (!text || text->find('*') != std::string::npos) return s;
    return std::string(str_util::trim(*text));
}

}  // namespace

std::string number_text(const key& k, float v) {
    if (k.written == form::whole) {
        const auto deg = real_util::nint_i4(v);
        if (deg && static_cast<float>(*deg) == v) return str_util::str_write_i4(*deg);
        return held_text(v, "(F12.0)");
    }
    if (k.written == form::held) return held_text(v, k.sFormat);
    return str_util::str_write_r4(v, k.sFormat);
}

std::string number_text(const key& k, double v) {
    if (k.written == form::held) return held_text(v, k.sFormat);
    return str_util::str_write_r8(v, k.sFormat);
}

std::string number_text(const key&, int32_t v) { return str_util::str_write_i4(v); }

std::string item(member m, std::string_view sValue) { return std::string(of(m).sName) + "=" + std::string(sValue); }

std::string text_item(member m, std::string_view sText) { return item(m, namelist::quote(sText, of(m).cQuote)); }

std::string text_item(member m, int32_t i, std::string_view sText) {
    const key& k = of(m);
    return std::string(k.sName) + "(" + std::to_string(i) + ")=" + namelist::quote(sText, k.cQuote);
}

}  // namespace ivx_data::keys
