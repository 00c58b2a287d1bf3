// Reading and writing the namelist block &KASPERO of the control file.
#include "inversion_files/ivx_data.h"
#include "inversion_files/files_shared.h"
#include "inversion_files/ivx_keys.h"

#include "common/clock_util.h"
#include "common/log_file.h"
#include "common/namelist.h"
#include "common/prg.h"
#include "common/real_util.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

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

template <class T>
constexpr bool is_array = requires { std::tuple_size<T>::value; };

// The reader's item of every key. Only the header lines take a subscript.
// Texts the user wrote are read whole: one longer than the file keeps is
// cut afterwards, and said (cut_long_texts).
std::vector<namelist::item> kaspero_items(control_file& cf, read_counts& n) {
    std::vector<namelist::item> items;
    for (const keys::key& k : keys::all()) {
        namelist::item it;
        it.sName = std::string(k.sName);
        std::visit(
            [&](auto p) {
                auto& v = cf.*p;
                using T = std::remove_reference_t<decltype(v)>;
                if constexpr (is_array<T>) {
                    it.pValue = v.data();
                    it.NSize = static_cast<int32_t>(v.size());
                    it.bSubscript = std::is_same_v<T, std::array<std::string, MXHEADER>>;
                } else {
                    it.pValue = &v;
                    it.bSubscript = false;
                }
            },
            k.where);
        it.NLength = k.bUserText ? 0 : k.nLength;
        if (k.where == keys::member{&control_file::NumLayer}) it.pNRead = &n.NumLayer;
        if (k.where == keys::member{&control_file::Res0Layer}) it.pNRead = &n.Res0Layer;
        if (k.where == keys::member{&control_file::Thk0Layer}) it.pNRead = &n.Thk0Layer;
        items.push_back(std::move(it));
    }
    return items;
}

// A value as the user would have typed it: as many digits as it holds.
std::string value_text(float v) { return str_util::str_write_r4(v, "(1P,G14.7E1)"); }
std::string value_text(double v) { return str_util::str_write_r8(v, "(1P,G16.9E2)"); }
std::string value_text(int32_t v) { return str_util::str_write_i4(v); }

// Out-of-range values are limited to their bounds; each one limited is noted
// ("XTxLength=-100, used as 0.1"), for the warning and for the rewrite,
// which then keeps the original. Sizes are limited without a note.
template <class T>
void limit(control_file& cf, const keys::key& k, T& v) {
    if (k.limit == keys::rule::if_set && !is_set(static_cast<double>(v))) return;
    const T was = v;
    if (k.limit == keys::rule::magnitude && v < T(0)) v = -v;
    v = keys::in_range(k, v);
    if (v != was && k.limit != keys::rule::sized)
        cf.sLimited.push_back(std::string(k.sName) + "=" + value_text(was) + ", used as " + value_text(v));
}

void limit(control_file& cf, const keys::key& k) {
    using keys::rule;
    if (k.limit != rule::limited && k.limit != rule::if_set && k.limit != rule::magnitude && k.limit != rule::sized) return;
    std::visit(
        [&](auto p) {
            auto& v = cf.*p;
            using T = std::remove_reference_t<decltype(v)>;
            if constexpr (std::is_arithmetic_v<T>) limit(cf, k, v);
        },
        k.where);
}

// Out-of-range values are limited to the ranges of their keys, the unit and
// type texts and the waveform checked, and the older keys put where they
// stand for: a legacy key wins over the current one when both are given.
void bring_into_range(control_file& cf, const read_counts& n, const log_file::report_to& say) {
    if (cf.RepRate > 0.0f) cf.TxFreq = cf.RepRate;
    // The layer count of the carried prior model is not written; a file that
    // carries the model without it gets it back from the lists read.
    if (n.NumLayer == 0) cf.NumLayer = std::max(n.Res0Layer, n.Thk0Layer > 0 ? n.Thk0Layer + 1 : 0);
    for (const keys::key& k : keys::all()) limit(cf, k);
    ivx_check_lengthunits(cf);
    ivx_check_temunits(cf);
    ivx_check_surveytype(cf);
    ivx_check_txwaveform(cf, say);
    if (!str_util::is_blank(cf.Project)) cf.JobName = cf.Project;
    if (!str_util::is_blank(cf.Client)) cf.JobFor = cf.Client;
    if (!str_util::is_blank(cf.Line)) cf.LineName = cf.Line;
}

// The longest text kept that a note of its cut shows.
constexpr std::size_t kShownCut = 32;

// Each text the user wrote that is longer than the file keeps is cut to
// that, and noted: a rewrite would otherwise write the shorter one over the
// file's without a word (it keeps the original instead).
void cut_long_texts(control_file& cf) {
    for (const keys::key& k : keys::all()) {
        if (!k.bUserText) continue;
        const int32_t nSize = keys::size_of(k);
        std::string* first = std::visit(
            [&](auto p) -> std::string* {
                auto& v = cf.*p;
                using T = std::remove_reference_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>) return &v;
                else if constexpr (std::is_same_v<T, std::array<std::string, MXHEADER>>) return v.data();
                else return nullptr;
            },
            k.where);
        for (int32_t i = 0; first && i < nSize; ++i) {
            std::string& v = first[i];
            // Blanks at the end are no text (a rewrite leaves them out).
            v.resize(str_util::trim_right(v).size());
            if (v.size() <= k.nLength) continue;
            const std::string sName = nSize > 1 ? std::string(k.sName) + "(" + std::to_string(i + 1) + ")" : std::string(k.sName);
            // A short text kept is shown as it now stands; a long one would
            // not fit the line.
            cf.sCutTexts.push_back(sName + " holds " + std::to_string(v.size()) + " characters; the file keeps its first " +
                                   std::to_string(k.nLength) +
                                   (k.nLength <= kShownCut ? ": \"" + v.substr(0, k.nLength) + "\"" : std::string(".")));
            v.resize(k.nLength);
        }
    }
}

// A list of values, one warning per MXLIMITLINES of them, each also noted in
// the log.
void warn(const log_file::report_to& say, const std::string& sWhat, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); i += MXLIMITLINES) {
        log_file::message m{{sWhat}};
        for (std::size_t k = i; k < std::min(lines.size(), i + MXLIMITLINES); ++k) {
            m.lines.push_back(lines[k]);
            files::log_note(say, {"WARNING: " + lines[k]});
        }
        say(m);
    }
}

}  // namespace

int32_t ivx_namelist_read(control_file& cf, std::istream& in, const std::string& sFile, const log_file::report_to& say) {
    files::log_note(say, {"Reading namelist data from", sFile});
    cf.Project.clear();
    cf.Line.clear();
    cf.Client.clear();
    cf.RepRate = -1.0f;
    cf.sLimited.clear();
    cf.sCutTexts.clear();
    cf.sGroupComments.clear();
    ivx_namelist_initialize(cf);

    read_counts n;
    namelist::syntax opts;
    opts.bRepeat = false;
    opts.bNull = false;
    opts.bBareText = false;
    const namelist::outcome r = namelist::read_group(in, "KASPERO", kaspero_items(cf, n), opts);
    if (r.status != 0) {
        // The file and its line: where the user looks to mend it. The line
        // number comes first, so that a long path cannot push it out of view.
        const std::string sLine = "Line " + std::to_string(r.iLine);
        if (r.kind == namelist::fault::no_group)
            say({{"ERROR while reading input *.ivx file namelist block", "Unexpected end-of-file.",
                  (r.iLine < 1 ? sFile + " is empty" : sLine + " is the end of " + sFile) +
                      ": it holds no &KASPERO group."}});
        else if (r.kind == namelist::fault::end_of_file)
            say({{"ERROR while reading input *.ivx file namelist block", "Unexpected end-of-file.",
                  sLine + " is the end of " + sFile + ": the &KASPERO group is not closed by \"/\"."}});
        else
            say({{"ERROR while reading *.ivx file namelist block near line:", str_util::cut(r.sLine, 128),
                  sLine + " of " + sFile + "."}});
        return 1;
    }

    cut_long_texts(cf);
    cf.sGroupComments = r.sComments;
    std::vector<std::string> header{" ", "Input-model-file header:"};
    for (const auto& h : cf.Header) {
        if (!str_util::is_blank(h)) header.push_back(h);
    }
    header.push_back(" ");
    files::log_note(say, std::move(header));
    bring_into_range(cf, n, say);
    // Each text cut and each value limited is said, in the log, the error
    // file and a box; a rewrite of the file keeps the original (ivx_write).
    const std::string sName = files::name_part(sFile);
    warn(say, "IVX_Read.WARNING: texts in " + sName + " longer than the file keeps are cut:", cf.sCutTexts);
    warn(say, "IVX_Read.WARNING: out-of-range values in " + sName + " are limited:", cf.sLimited);
    return 0;
}

namespace {

// A missing azimuth (or one no whole number of degrees holds) is not
// written at all.
bool azimuth_writable(float v) { return is_set(v) && real_util::nint_i4(v).has_value(); }

// The first n values of a key as the file writes them, "," between them.
template <class T>
std::string list_text(const keys::key& k, const T* v, int32_t n) {
    std::string s;
    for (int32_t i = 0; i < n; ++i) {
        if (i > 0) s += ',';
        s += keys::number_text(k, v[i]);
    }
    return s;
}

// "Name=value" of the key held in m as the file writes it (the first n
// values of a list); nothing for a value the file leaves out.
std::optional<std::string> item(const control_file& cf, keys::member m, int32_t n = 1) {
    const keys::key& k = keys::of(m);
    std::string sValue;
    if (m == keys::member{&control_file::SurveyType}) {
        sValue = namelist::quote(STEMTYPE[static_cast<std::size_t>(std::clamp(cf.iSurveyType, 1, 4) - 1)], k.cQuote);
    } else if (m == keys::member{&control_file::TemUnits}) {
        sValue = namelist::quote(STEMUNIT[static_cast<std::size_t>(std::clamp(cf.iTemUnit, 1, 3) - 1)], k.cQuote);
    } else if (m == keys::member{&control_file::LengthUnits}) {
        sValue = namelist::quote(SLENGTHUNIT[static_cast<std::size_t>(std::clamp(cf.iLengthUnit, 1, 2) - 1)], k.cQuote);
    } else {
        const bool bWritten = std::visit(
            [&](auto p) {
                const auto& v = cf.*p;
                using T = std::remove_cvref_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    sValue = namelist::quote(str_util::trim_right(v), k.cQuote);
                } else if constexpr (is_array<T>) {
                    if constexpr (std::is_arithmetic_v<typename T::value_type>) sValue = list_text(k, v.data(), n);
                } else if constexpr (std::is_same_v<T, float>) {
                    if (k.written == keys::form::whole && !azimuth_writable(v)) return false;
                    sValue = keys::number_text(k, v);
                } else {
                    sValue = keys::number_text(k, v);
                }
                return true;
            },
            k.where);
        if (!bWritten) return std::nullopt;
    }
    return std::string(k.sName) + "=" + sValue;
}

// One line of items, "," between them; a value left out leaves its item out.
void line(std::ostream& out, const control_file& cf, std::initializer_list<keys::member> items) {
    bool bFirst = true;
    for (const keys::member& m : items) {
        const auto s = item(cf, m);
        if (!s) continue;
        if (!bFirst) out << ',';
        out << *s;
        bFirst = false;
    }
    out << '\n';
}

}  // namespace

int32_t ivx_namelist_write(control_file& cf, std::ostream& out) {
    using c = control_file;
    if (cf.NTrn > 0) {
        cf.NumTW = 0;
        for (int32_t i = 0; i < cf.NTrn; ++i) cf.NumTW = std::max(cf.NumTW, cf.hTrn[static_cast<std::size_t>(i)].NTW);
    }
    const auto now = clock_util::now();
    cf.ProgramVersion = layout_version();
    const auto& p = prg::current();

    out << "\"//From " << str_util::str_upcase(p.sPrgName) << " v" << p.sVersn << "  Date:"
        << clock_util::ddmmyyyy(now) << "  Time:" << clock_util::hhmmss(now) << "\"\n";
    out << "&KASPERO\n";
    line(out, cf, {&c::ProgramVersion});
    for (int32_t i = 0; i < MXHEADER; ++i) {
        const std::string& h = cf.Header[static_cast<std::size_t>(i)];
        if (!str_util::is_blank(h)) out << keys::text_item(&c::Header, i + 1, str_util::trim_right(h)) << ",\n";
    }
    for (keys::member m : {keys::member{&c::JobName}, keys::member{&c::JobArea}, keys::member{&c::JobBy},
                           keys::member{&c::JobFor}, keys::member{&c::JobNumber}, keys::member{&c::JobDate},
                           keys::member{&c::LineName}, keys::member{&c::LineNumber}})
        line(out, cf, {m});
    // A missing azimuth is left out, so that it reads back as missing.
    if (azimuth_writable(cf.LineAzimuth)) line(out, cf, {&c::LineAzimuth});
    line(out, cf, {&c::SurveyType, &c::TemUnits, &c::LengthUnits, &c::StnScale});
    line(out, cf, {&c::XTxLength, &c::YTxLength, &c::TxAzimuth, &c::NTxTurn});
    line(out, cf, {&c::TxFreq, &c::TxRamp});
    // Every waveform the check accepts (two points or more) is written, so
    // that it survives a re-read.
    if (cf.NTxWF >= 2) {
        const int32_t n = std::min(cf.NTxWF, MXTXWF);
        out << keys::item(&c::NTxWF, keys::number_text(keys::of(&c::NTxWF), n)) << ", " << *item(cf, &c::TxWFT0) << '\n';
        out << *item(cf, &c::TxWFT, n) << '\n';
        out << *item(cf, &c::TxWFI, n) << '\n';
    }
    line(out, cf, {&c::TxStn, &c::XTxCenter, &c::YTxCenter});
    line(out, cf, {&c::XRxOffset, &c::YRxOffset, &c::RxArea});
    line(out, cf, {&c::dpWeight, &c::dxWeight, &c::dzWeight, &c::dzzWeight, &c::NIteration});
    line(out, cf, {&c::ErrorFloor, &c::DataCutoff});
    const int32_t nLayer = std::clamp(cf.NumLayer, 0, MXLAYER);
    if (nLayer > 0 && cf.Res0Layer[0] > 0.0f) {
        out << *item(cf, &c::Res0Layer, nLayer) << '\n';
        out << *item(cf, &c::Res0Error, nLayer) << '\n';
    }
    if (nLayer > 1 && cf.Thk0Layer[0] > 0.0f) {
        out << *item(cf, &c::Thk0Layer, nLayer - 1) << '\n';
        out << *item(cf, &c::Thk0Error, nLayer - 1) << '\n';
    }
    // The number of soundings written stands for the room asked for.
    out << keys::item(&c::NumStn, keys::number_text(keys::of(&c::NumStn), cf.NTrn)) << "," << *item(cf, &c::NumTW) << '\n';
    out << "/\n";
    return 0;
}

}  // namespace ivx_data
