// Header keywords of AMIRA files and their channel-time files.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/record_reader.h"
#include "common/text_encoding.h"
#include "data_files/amr_file.h"
#include "data_files/amr_pass.h"
#include "kit/kit.h"
#include "metadata/rx_mdata.h"

namespace amr_file {

namespace {

// An item more than this makes amr_get_fld_edges return 2; the items before it are still applied.
constexpr int32_t kItems = 64;  // the most items a written keyword line holds

// Number text for the warnings below, with an asterisk standing in when the format yields nothing.
std::string g12(double v) { return fortran_format::write("(G12.4)", {v}).value_or("*"); }

std::string upper(std::string_view v, std::size_t w) { return str_util::cut(str_util::str_upcase(v), w); }

bool has(const std::string& s, std::string_view w) { return s.find(w) != std::string::npos; }

// One keyword whose value is a plain number. The kind must match the real type of the member that
// field returns, since convert picks the cast from it and nothing checks the two against each
// other. The default is held as a double for all kinds and narrowed in convert.
struct number_row {
    std::string_view keyword;
    char kind;  // 'r' 4-byte, 'd' 8-byte, 'i' integer
    double dflt;
    // A function instead of a stored pointer: the lambdas capture nothing, so they convert to it,
    // and the address of the state member is taken when the row is used.
    void* (*field)();
};

// The cast from void* is unchecked: T must be the type of the object the pointer was taken from,
// or memory is read and written wrongly.
template <class T>
T& at(void* p) { return *static_cast<T*>(p); }

// Rows are matched on the whole keyword, so DEPTH and DEPTH0RL cannot be confused and the order of
// rows is free. A new row needs the kind that fits its member: 'd' for a double, 'r' for a float,
// 'i' for an int32_t.
const number_row kNumbers[] = {
    {"EAST", 'd', missing_value::DMISSING, [] { return static_cast<void*>(&state.EAST); }},
    {"NORTH", 'd', missing_value::DMISSING, [] { return static_cast<void*>(&state.NORTH); }},
    {"ELEVATION", 'd', missing_value::DMISSING, [] { return static_cast<void*>(&state.ELEVATION); }},
    {"DEPTH0RL", 'r', 0.0, [] { return static_cast<void*>(&state.DEPTH0RL); }},
    {"DEPTH", 'r', missing_value::DMISSING, [] { return static_cast<void*>(&state.DEPTH); }},
    {"DISTANCE", 'r', missing_value::DMISSING, [] { return static_cast<void*>(&state.DISTANCE); }},
    {"RXAREA", 'r', 1.0, [] { return static_cast<void*>(&state.RXAREA); }},
    {"XRXOFFSET", 'r', 0.0, [] { return static_cast<void*>(&state.XRXOFFSET); }},
    {"YRXOFFSET", 'r', 0.0, [] { return static_cast<void*>(&state.YRXOFFSET); }},
    {"ZRXOFFSET", 'r', 0.0, [] { return static_cast<void*>(&state.ZRXOFFSET); }},
    {"ANTDELAY", 'r', 0.0, [] { return static_cast<void*>(&state.ANTDELAY); }},
    {"TXAREA", 'r', 1.0, [] { return static_cast<void*>(&state.TXAREA); }},
    {"XTXLENGTH", 'r', 100.0, [] { return static_cast<void*>(&state.FTXLENGTH[0]); }},
    {"YTXLENGTH", 'r', 100.0, [] { return static_cast<void*>(&state.FTXLENGTH[1]); }},
    {"TXTURN", 'i', 1.0, [] { return static_cast<void*>(&state.TXTURN); }},
    {"XTXCENTER", 'd', missing_value::DMISSING, [] { return static_cast<void*>(&state.DTXXYZC[0]); }},
    {"YTXCENTER", 'd', missing_value::DMISSING, [] { return static_cast<void*>(&state.DTXXYZC[1]); }},
    {"ZTXCENTER", 'd', missing_value::DMISSING, [] { return static_cast<void*>(&state.DTXXYZC[2]); }},
    {"TXFREQ", 'r', 0.01, [] { return static_cast<void*>(&state.TXFREQ); }},
    {"ONTIME", 'r', 1000.0, [] { return static_cast<void*>(&state.ONTIME); }},
    {"OFFTIME", 'r', 1000.0, [] { return static_cast<void*>(&state.OFFTIME); }},
    {"TURNON", 'r', 0.0, [] { return static_cast<void*>(&state.TURNON); }},
    {"TURNOFF", 'r', 0.0, [] { return static_cast<void*>(&state.TURNOFF); }},
    {"CURRENT", 'r', 1.0, [] { return static_cast<void*>(&state.CURRENT); }},
    {"XCOLLAR", 'd', missing_value::DMISSING, [] { return static_cast<void*>(&state.XCOLLAR); }},
    {"YCOLLAR", 'd', missing_value::DMISSING, [] { return static_cast<void*>(&state.YCOLLAR); }},
    {"ZCOLLAR", 'd', missing_value::DMISSING, [] { return static_cast<void*>(&state.ZCOLLAR); }},
    {"DIP", 'r', 90.0, [] { return static_cast<void*>(&state.DIP); }},
    {"VPRI", 'r', 1.0, [] { return static_cast<void*>(&state.VPRI); }},
    {"INITDELAY", 'r', 0.0, [] { return static_cast<void*>(&state.INITDELAY); }},
    {"NUMTIMES", 'i', 0.0, [] { return static_cast<void*>(&state.NUMTIMES); }},
};

// The parser gets the state member itself as its output, so there is no copy to fall back on here.
// Its status is returned unchanged and becomes the ierr of amr_read_keyword_value.
int32_t convert(int32_t iRecord, const std::string& rec, std::string_view value,
                const std::string& name, const number_row& row, const log_file::report_to& say) {
    int32_t st = 0;
    void* p = row.field();
    if (row.kind == 'd') str_util::fld_to_r8(iRecord, rec, value, name, row.dflt, at<double>(p), st, say);
    else if (row.kind == 'i')
        str_util::fld_to_i4(iRecord, rec, value, name, static_cast<int32_t>(row.dflt), at<int32_t>(p), st, say);
    else str_util::fld_to_r4(iRecord, rec, value, name, static_cast<float>(row.dflt), at<float>(p), st, say);
    return st;
}

// One coordinate of a transmitter loop vertex. The keyword carries both the vertex index and, as
// its last character, the axis: with index 12 and a trailing Y the value goes to DTXVY[11], and
// NTXV becomes at least 12.
int32_t loop_vertex(int32_t iRecord, const std::string& rec, const std::string& kw, std::string_view value,
                    const log_file::report_to& say) {
    int32_t itxv = 0, st = 0;
    str_util::str_to_i4index(kw, itxv, st);
    // The index is checked before it is used as a subscript; indices count from 1 and the arrays
    // from 0.
    if (st != 0 || itxv < 1 || itxv > tem_limits::MAmrTxVertices) {
        say(detail::lines_of({"AMR_Read_Keyword_Value.WARNING: invalid index", rec,
                              "Index=" + (st != 0 ? std::string("none") : std::to_string(itxv)) + " < 1 or > maximum=" +
                              std::to_string(tem_limits::MAmrTxVertices)}));
        return 1;
    }
    double v = missing_value::DMISSING;
    str_util::fld_to_r8(iRecord, rec, value, kw, missing_value::DMISSING, v, st, say);
    if (st != 0) return st;
    // The vertex count is the highest index met, not the number of keywords, so vertices and their
    // axes may come in any order.
    state.NTXV = std::max(state.NTXV, itxv);
    const auto i = static_cast<std::size_t>(itxv - 1);
    switch (kw.back()) {
        case 'X': state.DTXVX[i] = v; return 0;
        case 'Y': state.DTXVY[i] = v; return 0;
        case 'Z': state.DTXVZ[i] = v; return 0;
        default:
            say(detail::lines_of({"AMR_Read_Keyword_Value.WARNING: invalid component label", rec,
                                  "Trailing component character in " + kw + " must be X, Y or Z"}));
            return 1;
    }
}

// A comma-separated list of window times, brought to milliseconds and stored in one of the four
// window arrays of the state. The keyword gives both the unit, in brackets, and the array, by the
// word START, END or WIDTH.
int32_t time_list(const std::string& rec, const std::string& kw, std::string_view value,
                  const log_file::report_to& say) {
    // The brackets are part of the search, so "(S)" is not found inside "(MS)" or "(US)". A value
    // of 250 in a (US) list becomes 0.25, and a keyword without a unit is taken as milliseconds.
    const float scale = has(kw, "(US)") ? 0.001f : has(kw, "(MS)") ? 1.0f : has(kw, "(S)") ? 1000.0f : 1.0f;
    std::vector<std::string> f;
    int32_t n = 0;
    str_util::csv_to_fld(value, static_cast<int32_t>(kWindows), n, f, say);
    // The blank test stands beside the count so that an empty value is refused whatever count the
    // split gives for it.
    if (n < 1 || str_util::is_blank(value)) {
        say(detail::lines_of({"AMR_Read_Keyword_Value.WARNING:",
                              rec, "did not recover any value time-window values."}));
        return 1;
    }
    // The first list of a file sets the count, later ones lower it.
    state.NTWC = state.bTimeList ? std::min(state.NTWC, n) : n;
    // From here on a list can only lower the count: 20 start times followed by 18 end times leave
    // NTWC at 18, so that each window counted has an entry in both lists.
    state.bTimeList = true;
    // The values are gathered here first, so a bad one further on returns before any time in the
    // target array has been overwritten.
    std::vector<float> v(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        int32_t st = 0;
        float x = missing_value::FMISSING;
        str_util::str_to_r4(f[static_cast<std::size_t>(i)], missing_value::FMISSING, x, st);
        // The range is tested in the unit of the keyword, before scaling: 1.0E7 in a (US) list
        // passes and is stored as 10000 ms.
        if (st != 0 || x < 0.0f || x > 1.0E7f) {
            say(detail::lines_of({"AMR_Read_Keyword_Value.WARNING:", rec,
                                  "TWF(" + std::to_string(i + 1) + ")=" + g12(x) + " < " + g12(0.0) + " or > " + g12(1.0E7)}));
            return 1;
        }
        v[static_cast<std::size_t>(i)] = x * scale;
    }
    // The words are tried in this order, and a keyword with none of them gives the window centres.
    // Only the first n entries of the array are replaced.
    auto& target = has(kw, "START") ? state.FTWB : has(kw, "END") ? state.FTWE
                                   : has(kw, "WIDTH") ? state.FTWW : state.FTWC;
    std::copy(v.begin(), v.end(), target.begin());
    return 0;
}

// The text is replaced in any case, the number only when one can be read: a name without digits
// keeps the number set before it.
void station_text(int32_t iRecord, std::string_view value, std::string& text, double& number,
                  const log_file::report_to& say) {
    text = str_util::cut(value, 16);
    double d = 0;
    std::string suffix;
    int32_t st = 0;
    amr_read_stn_fld(iRecord, value, d, suffix, 2, st, say);
    if (st == 0) number = d;
}

}  // namespace

// Splits a record at blanks that are not inside double quotes. Begins count from 1 and ends are
// one past the last character, so the length is end minus begin: "A:1 B:2" gives 1 to 4 and 5 to
// 8. The record itself is changed, tabs to blanks and outer blanks removed, and the edges refer to
// that changed text. An item whose quote is not closed is not returned.
void amr_get_fld_edges(std::string& sRecord, int32_t capacity, int32_t& NFLD,
                       std::vector<int32_t>& IFLDBEG, std::vector<int32_t>& IFLDEND, int32_t& ierr) {
    NFLD = 0;
    ierr = 0;
    IFLDBEG.assign(static_cast<std::size_t>(capacity), 0);
    IFLDEND.assign(static_cast<std::size_t>(capacity), 0);
    std::replace(sRecord.begin(), sRecord.end(), '\t', ' ');
    sRecord = std::string(str_util::trim(sRecord));
    if (sRecord.empty()) return;
    const std::size_t last = str_util::len_trim(sRecord);
    bool quoted = false, open = false;
    std::size_t begin = 1;
    // The loop goes one position past the text and sees a blank there, which closes the last item
    // in the same way as the others.
    for (std::size_t pos = 1; pos <= last + 1; ++pos) {
        const char ch = pos <= last ? sRecord[pos - 1] : ' ';
        if (ch == '"') {
            quoted = !quoted;
            // A quote opens an item by itself, so an empty pair of quotes still counts as one.
            open = true;
            continue;
        }
        if (quoted) continue;
        if (ch != ' ') {
            open = true;
            continue;
        }
        if (open) {
            // The test comes before the store, so the edge arrays are not overrun and the items
            // already found stay valid with NFLD equal to the capacity.
            if (NFLD == capacity) {
                ierr = 2;
                return;
            }
            IFLDBEG[static_cast<std::size_t>(NFLD)] = static_cast<int32_t>(begin);
            IFLDEND[static_cast<std::size_t>(NFLD)] = static_cast<int32_t>(pos);
            ++NFLD;
            open = false;
        }
        // The start moves on with each blank outside quotes, so a run of blanks gives no empty
        // items.
        begin = pos + 1;
    }
}

// Applies each "keyword:value" or "keyword=value" item of one record to the state, from left to
// right, so a repeated keyword ends with its last value. The record is changed in place, both here
// and by the split.
void amr_read_keyword_record(int32_t iRecord, std::string& sRecord, int32_t& ierr, const log_file::report_to& say) {
    say({{"Reading amr file keyword record."}, log_file::channel::log});
    // Blanks just before a separator go; later colons stay in the value
    // (a path "C:\d\x.chn", a time "12:30:00").
    for (std::size_t i = 1; i < sRecord.size();) {
        // Without this the split at blanks would part a keyword from its separator. After an erase
        // the index steps back with the separator, so several blanks go one by one: "A  :1"
        // becomes "A :1" and then "A:1".
        if ((sRecord[i] == ':' || sRecord[i] == '=') && sRecord[i - 1] == ' ') {
            sRecord.erase(i - 1, 1);
            if (i > 1) --i;
        } else {
            ++i;
        }
    }
    int32_t n = 0;
    std::vector<int32_t> b, e;
    amr_get_fld_edges(sRecord, kItems, n, b, e, ierr);
    for (int32_t k = 0; k < n; ++k) {
        const std::string item = sRecord.substr(static_cast<std::size_t>(b[static_cast<std::size_t>(k)] - 1),
                                                static_cast<std::size_t>(e[static_cast<std::size_t>(k)] - b[static_cast<std::size_t>(k)]));
        // The first separator of either kind ends the keyword. Items without one, or with nothing
        // before it, are passed over without a message.
        const auto sep = item.find_first_of(":=");
        if (sep == std::string::npos || sep == 0) continue;
        // The status is kept local to the item, so a bad number does not stop the items after it,
        // and only a 2 reaches the caller.
        int32_t st = 0;
        amr_read_keyword_value(iRecord, str_util::cut(item.substr(0, sep), 32),
                               item.substr(sep + 1, 256), st, say);
        if (st == 2) ierr = 2;  // a data type other than TEM stops the reader
    }
}

// Applies one keyword to the shared state. Aliases are resolved first, then come the keywords with
// rules of their own, then the number table, and last the time lists. A keyword that none of them
// knows changes nothing and leaves ierr at 0.
void amr_read_keyword_value(int32_t iRecord, std::string_view sKeyword, std::string_view sValue,
                            int32_t& ierr, const log_file::report_to& say) {
    ierr = 0;
    const std::string rec = std::string(str_util::trim_right(sKeyword)) + ":" + std::string(sValue);
    say({{rec}, log_file::channel::log});
    std::string kw;
    int32_t st = 0;
    // Comparisons below use the dealiased name, while rec, shown in the messages, keeps the
    // keyword as it was written.
    amr_keyword_dealias(sKeyword, kw, st);
    kw = std::string(str_util::trim_right(kw));
    amr_state& s = state;
    // The quotes go before the cut, so they do not use up any of the 128 characters.
    auto stripped = [&] {
        std::string t(sValue);
        str_util::str_strip_quotes(t);
        return str_util::cut(t, 128);
    };
    if (kw == "JOBNAME") s.JOBNAME = stripped();
    else if (kw == "JOBAREA") s.JOBAREA = stripped();
    else if (kw == "JOBFOR") s.JOBFOR = stripped();
    else if (kw == "JOBBY") s.JOBBY = stripped();
    else if (kw == "DATATYPE") {
        // VOLTAGE is rewritten as TEM, so code after this has one name to deal with. The type is
        // stored even when refused; the refusal itself is the 2 in ierr.
        s.DATATYPE = upper(sValue, 256);
        if (str_util::trim(s.DATATYPE) == "VOLTAGE") s.DATATYPE = "TEM";
        if (str_util::trim(s.DATATYPE) != "TEM") {
            say(detail::lines_of({"AMIRA TEM Input ERROR:",
                                  "DataType=" + std::string(str_util::trim(s.DATATYPE)) + " /= TEM"}));
            ierr = 2;
        }
    } else if (kw == "CONFIG") {
        // The enumeration takes no text and works from the state, so the new text must be stored
        // before it is called. The same order holds for TEMUNIT and COMPONENT.
        s.CONFIG = upper(sValue, 16);
        amr_keyword_config_enumeration(st);
    } else if (kw == "DATE") s.DATE = str_util::cut(sValue, 16);
    else if (kw == "INSTRUMENT") s.INSTRUMENT = upper(sValue, 64);
    else if (kw == "FREQUENCY") s.FREQUENCY = upper(sValue, 16);
    else if (kw == "TEMUNIT") {
        s.TEMUNIT = str_util::cut(sValue, 8);
        amr_keyword_temunit_enumeration(st);
    } else if (kw == "LINE") station_text(iRecord, sValue, s.LINE, s.DLINE, say);
    else if (kw == "STATION") station_text(iRecord, sValue, s.STATION, s.DSTATION, say);
    else if (kw == "LOOP") station_text(iRecord, sValue, s.LOOP, s.DLOOP, say);
    else if (kw == "AZIMUTH") {
        // An azimuth outside -360 to 360 is only reported; the value stays in the state.
        str_util::fld_to_r4azimuth(iRecord, rec, sValue, kw, 90.0f, s.AZIMUTH, ierr, say);
        if (s.AZIMUTH < -360.0f || s.AZIMUTH > 360.0f)
            say(detail::lines_of({"AMR_Read_Keyword_Value.WARNING: " + kw + " =",
                                  g12(s.AZIMUTH) + " < " + g12(-360.0) + " or > " + g12(360.0)}));
    } else if (kw == "COMPONENT") {
        s.COMPONENT = upper(sValue, 2);
        amr_keyword_cmp_enumeration(st);
    } else if (kw == "RXAREA" || kw == "RXAREAX" || kw == "RXAREAY" || kw == "RXAREAZ") {
        // The last letter gives the subscript: X is 0, Y is 1 and Z is 2. The plain keyword works
        // on RXAREA, whose value then goes to all three coils.
        float& a = kw == "RXAREA" ? s.RXAREA : s.FRXAREA[static_cast<std::size_t>(kw.back() - 'X')];
        // Parsing goes into a copy, so the old area is still there to keep, and to name in the
        // warning, when the new one is out of range.
        float x = a;
        str_util::fld_to_r4(iRecord, rec, sValue, kw, 1.0f, x, ierr, say);
        if (ierr != 0) {
            // With a status of -1 the area stays as it was; with another nonzero status it takes
            // what the parser left in x. An area out of range is reported but leaves ierr at 0.
            if (ierr != -1) a = x;
        } else if (!rx_mdata::area_in_range(x)) {
            // The coil's area as for every other source of it: out of range, not taken.
            say(detail::lines_of({"AMR_Read_Keyword_Value.WARNING: " + kw + " =",
                                  g12(x) + " < " + g12(rx_mdata::kAreaMin) + " or > " + g12(rx_mdata::kAreaMax) + " m^2",
                                  kw + " is not taken: the area stays " + g12(a) + " m^2"}));
        } else {
            a = x;
            // The plain keyword is the area of every coil, as "$Rx.Area" of the
            // survey information is: the areas the data are normalised with.
            if (kw != "RXAREA") s.RXAREA = x;
            else s.FRXAREA.fill(x);
        }
    } else if (kw == "GAIN") s.GAIN = upper(sValue, 8);
    else if (kw == "LOOPSHAPE") s.LOOPSHAPE = upper(sValue, 16);
    else if (kw == "TXFILE") s.TXFILE = str_util::cut(sValue, 256);
    else if (kw.rfind("LV", 0) == 0) ierr = loop_vertex(iRecord, rec, kw, sValue, say);
    else if (kw == "POLARITY") s.POLARITY = upper(sValue, 2);
    else if (kw == "CHANNELFILE") s.CHANNELFILE = std::string(str_util::trim(sValue));
    else {
        // A match returns at once, which matters for NUMTIMES: the name contains "TIMES" and would
        // otherwise be read as a list.
        for (const auto& row : kNumbers)
            if (kw == row.keyword) {
                ierr = convert(iRecord, rec, sValue, kw, row, say);
                return;
            }
        if (has(kw, "TIMES")) ierr = time_list(rec, kw, sValue, say);  // after NUMTIMES
    }
}

// Reads the number inside a station, line or loop name and the letters after it. The number runs
// from the first minus or digit to the last digit, and a suffix starting with W or S turns its
// sign: "L100W" gives -100 and the suffix "W". ierr is 1, without a message, when there is no
// digit, and 2 when the part cut out is not a number. dValue is 0 on both, so callers copy it only
// when ierr is 0.
void amr_read_stn_fld(int32_t iRecord, std::string_view sFld, double& dValue, std::string& sSuffix,
                      std::size_t suffix_width, int32_t& ierr, const log_file::report_to& say) {
    ierr = 0;
    dValue = 0.0;
    sSuffix.clear();
    const std::string f(str_util::trim_right(sFld));
    const auto i1 = f.find_first_of("-0123456789");
    const auto i2 = f.find_last_of("0123456789");
    if (i1 == std::string::npos || i2 == std::string::npos || i2 < i1) {
        ierr = 1;
        return;
    }
    std::string num = str_util::cut(f.substr(i1, i2 - i1 + 1), 16);
    if (i2 + 1 < f.size()) sSuffix = upper(f.substr(i2 + 1), suffix_width);
    // F-editing input: a sign right after the digits starts an exponent ("12+50").
    if (num.find_first_of("EeDd") == std::string::npos) {
        // The search starts at the second character, so a leading minus stays a sign. "12+50"
        // becomes "12E+50".
        const auto sg = num.find_first_of("+-", 1);
        if (sg != std::string::npos && std::isdigit(static_cast<unsigned char>(num[sg - 1]))) num.insert(sg, "E");
    }
    double v = 0.0;
    if (!str_util::read_item_r8(num, v)) {
        ierr = 2;
        say(detail::lines_of(
            {"WARNING: Could not read number from " + std::string(sFld), "Record # " + std::to_string(iRecord)}));
        return;
    }
    dValue = v;
    if (!sSuffix.empty() && (sSuffix[0] == 'W' || sSuffix[0] == 'S')) dValue = -dValue;
}

// Reads window centres and widths from a channel-time file into the state. The path is also an
// output, since the user may pick another file when the given one does not exist. ierr is 2 when
// that choice is given up, and 1 when the file cannot be opened or holds no times.
void amr_read_chn(std::string& sChnFile, int32_t& ierr, const log_file::report_to& say) {
    ierr = 0;
    if (!file_util::file_exists(sChnFile)) {
        sChnFile.clear();
        kit::WSelectFile2("AMIRA TEM channel time files|*.chn|", 2, sChnFile, "Open file holding channel time.");
        if (kit::WInfoDialog(kit::ExitButtonCommon) != 1) {
            ierr = 2;
            return;
        }
    }
    // The position counts from 1, and 0 leaves the whole path as the name.
    const auto p = static_cast<std::size_t>(file_util::index_fname(sChnFile));
    const std::string name = str_util::cut(sChnFile.substr(p > 0 ? p - 1 : 0), 32);
    say({{"Reading channel-file times from", sChnFile}, log_file::channel::log});
    text_encoding::ifstream in(sChnFile);
    if (!in) {
        say(in.refused() ? log_file::message{text_encoding::refusal(in.kind(), str_util::trim_right(name))}
                         : detail::lines_of({"ERROR while opening", sChnFile}));
        ierr = 1;
        return;
    }
    int32_t n = 0, kdelay = 0, kwidth = 0;
    bool labels = false;
    std::vector<std::string> sLabel;
    std::string line;
    // At most 256 records are read, each cut to 80 characters. The order of the tests matters:
    // comments and keyword records have to be taken out before a line starting with a letter is
    // treated as column labels.
    for (int32_t iLine = 1; iLine <= 256 && record_reader::read_record(in, line); ++iLine) {
        if (line.size() > 80) line.resize(80);
        // The first line is passed over whatever it holds.
        if (iLine == 1 || str_util::len_trim(line) < 2) continue;
        line = std::string(str_util::trim(line));
        if (line[0] == '\\' || line[0] == '!') continue;
        if (line[0] == '/') {
            const std::string rest = line.substr(1);
            const auto sep = rest.find_first_of(":=");
            // The position of the separator equals the length of the keyword, so this admits 1 to
            // 31 characters. The status of such a record does not reach ierr.
            if (sep != std::string::npos && sep >= 1 && sep <= 31) {
                int32_t st = 0;
                amr_read_keyword_value(iLine, upper(rest.substr(0, sep), 32), str_util::cut(rest.substr(sep + 1), 32),
                                       st, say);
            }
            continue;
        }
        const auto sep = line.find_first_of(":=");
        if (sep != std::string::npos && sep >= 1) {
            // Each of these records sets ierr anew, so when times are found the caller gets the
            // status of the last one.
            amr_read_keyword_record(iLine, line, ierr, say);
            continue;
        }
        const auto c = static_cast<unsigned char>(line[0]);
        // In ASCII this range runs from 'A' to 'z'. Each label line sets the columns again for the
        // rows that follow it.
        if (c >= 65 && c <= 122) {
            static constexpr std::array<std::string_view, 2> kCols{"DELAY", "WIDTH"};
            std::vector<int32_t> kcol, jcol;
            int32_t nfld = 0, istat = 0;
            str_util::str_column_labels(line, false, false, 2, kCols, kcol, 32, nfld, jcol, sLabel, istat, say, 16);
            kdelay = kcol.size() > 0 ? kcol[0] : 0;
            kwidth = kcol.size() > 1 ? kcol[1] : 0;
            if (kdelay == 0) say(detail::lines_of({"WARNING: Could not find DELAY column.", "In: " + line}));
            labels = true;
            continue;
        }
        // Rows before a label line, or without a usable DELAY column, are skipped.
        if (!labels || kdelay < 1 || kdelay > 2) continue;  // nothing outside the two fields is read
        std::vector<std::string> fld;
        int32_t nf = 0;
        str_util::str_parse_fld(line, 2, nf, fld);
        // False when the row has no such column or its text cannot be read; the label of the
        // column, if there is one, names the field in messages.
        auto read = [&](int32_t col, float& out) {
            if (col < 1 || col > nf) return false;
            int32_t st = 0;
            const auto ci = static_cast<std::size_t>(col - 1);
            str_util::fld_to_r4(iLine, line, fld[ci], ci < sLabel.size() ? sLabel[ci] : "", missing_value::FMISSING, out, st, say);
            return st == 0;
        };
        float delay = missing_value::FMISSING, width = missing_value::FMISSING;
        if (!read(kdelay, delay)) continue;
        // Without a WIDTH column a row needs only its delay. With one, a row whose width cannot be
        // read is dropped whole, so a centre is not stored with a doubtful width.
        if (kwidth != 0 && (kwidth > 2 || !read(kwidth, width))) continue;
        // Once the arrays are full the rest of the file is left unread, and the windows stored so
        // far count.
        if (n == static_cast<int32_t>(kWindows)) break;
        const auto w = static_cast<std::size_t>(n++);
        state.FTWC[w] = delay;
        state.FTWW[w] = width;
        // The delay is the centre of its window: delay 2 and width 1 give 1.5 to 2.5. Without a
        // width both edges are marked missing, which relies on the missing value being negative.
        state.FTWB[w] = width >= 0.0f ? delay - 0.5f * width : missing_value::FMISSING;
        state.FTWE[w] = width >= 0.0f ? delay + 0.5f * width : missing_value::FMISSING;
        state.NTWC = n;
        // The count from the file replaces that of earlier lists, and with the flag set a later
        // time list can only lower it.
        state.bTimeList = true;
    }
    if (n == 0) {
        // A status already set by a keyword record, such as 2 for a refused data type, is kept in
        // preference to the general 1.
        if (ierr == 0) ierr = 1;
        say(detail::lines_of({"AMIRA Chn file input WARNING:",
                              "No valid channel times read from " + std::string(str_util::trim_right(name))}));
        return;
    }
    say({{"  " + std::to_string(n) + " times read from " + std::string(str_util::trim_right(name))},
         log_file::channel::log});
}

}  // namespace amr_file
