// The readers of the layered models (.m1d, .mod), the resistivity and IP
// sections (.ipm) and the 2-D model grids (.mtm).
#include <array>
#include <cmath>
#include <fstream>

#include "common/column_spec.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "inversion_files/files_shared.h"
#include "slicing/reader_util.h"
#include "slicing/readers.h"
#include "slicing/zmap_data.h"

namespace slicing {

namespace {

using namespace reader_util;

// The file's columns under their names in the file (inversion_files), the
// elevation as RL, which the file's Zinv is read as; LINE is Lumdra's own.
// Seen: 0 on the layers of a model below the deepest one the data see,
// which are not sliced (files without the column: every layer).
const label_table& m1d_table() {
    // Built once, on the first call, since the names come from m1d_columns(). A variable's number
    // is its place in the first list counted from 1, as used by kM1DCol and value_of: 4 is RL, 5
    // the resistivity, 7 the seen flag. LINE and the seen column are not among the required
    // numbers of the last list, so a label line without them is still taken.
    static const label_table t = [] {
        using namespace ivx_data::files;
        const auto name = [](m1d_col v) { return m1d_columns().columns[v].name; };
        return label_table{
            {name(mStation), name(mEast), name(mNorth), "RL", name(mResInv), "LINE", name(mSeen)},
            {"Station number", "Easting coordinate", "Northing coordinate", "Elevation or relative level",
             "Inversion model resistivity", "Line number", "Layer seen by the data"},
            {{"GRIDE", name(mEast)}, {"GRIDN", name(mNorth)}, {"INVRES", name(mResInv)}, {"LINENAME", "LINE"},
             {"STN", name(mStation)}, {name(mZinv), "RL"}},
            {1, 2, 3, 4, 5}};
    }();
    return t;
}

const label_table& ipm_table() {
    static const label_table t{
        {"STATION", "EAST", "NORTH", "ELEV", "RESINV", "IPINV", "LINE"},
        {"Station number", "Easting coordinate", "Northing coordinate", "Elevation or relative level",
         "Inversion model resistivity", "Inversion model IP", "Line number"},
        {{"GRIDE", "EAST"}, {"GRIDN", "NORTH"}, {"INVIP", "IPINV"}, {"INVRES", "RESINV"}, {"LINENAME", "LINE"},
         {"STN", "STATION"}, {"ZINV", "ELEV"}},
        {1, 2, 3, 4, 5, 6}};
    return t;
}

const label_table& mtm_table() {
    static const label_table t{
        {"STATION", "EAST", "NORTH", "ELEVATIO", "RESINV", "LINE"},
        {"Station number", "Easting coordinate", "Northing coordinate", "Elevation or relative level",
         "Inversion model resistivity", "Line number"},
        {{"GRIDE", "EAST"}, {"GRIDN", "NORTH"}, {"INVRES", "RESINV"}, {"LINENAME", "LINE"}, {"RL", "ELEVATIO"},
         {"STN", "STATION"}},
        {1, 2, 3, 4, 5}};
    return t;
}

// The field of each variable until a label line gives another map. 0 means no field, so value_of
// returns false: unlabelled .m1d rows carry neither a line name nor a seen flag.
constexpr std::array<int32_t, 7> kM1DCol{1, 2, 3, 4, 5, 0, 0};
// Resistivity comes from field 11 and IP from field 13; fields 5 to 10 and 12 are not used.
constexpr std::array<int32_t, 7> kIPMCol{1, 2, 3, 4, 11, 13, 0};
constexpr std::array<int32_t, 6> kMTMCol{1, 2, 3, 4, 9, 0};

// A row's station, position and resistivity.
struct row_values {
    float fSS = 0, fXX = 0, fYY = 0, fZZ = 0, fRR = 0;
};

// Reads variables 1 to 5 of a row. False when the row is not taken: a value
// cannot be read (an infinity reads as no value) or the resistivity is not
// one, and the row is handed to refuse; or its station lies outside
// fStnBeg..fStnEnd, and it is passed over.
bool row_of(const columns& c, const std::vector<std::string>& sField, int32_t iRecord, const std::string& sRecord,
            std::string_view sLineName, float fStnBeg, float fStnEnd, grouping& g, row_values& v,
            const log_file::report_to& report) {
    // The station is read first because the range test and the later refusals need it. Without it
    // the row goes to refuse with bStation false, as its column cannot be told.
    if (!value_of(c, sField, iRecord, sRecord, 1, v.fSS, report)) {
        g.refuse(sLineName, false, v.fSS, iRecord, "gives no station");
        return false;
    }
    // Tested before the other fields, so a row outside the range is not refused for a bad position
    // or resistivity and cannot cause its station to be left out. Both ends are inclusive.
    if (v.fSS < fStnBeg || v.fSS > fStnEnd) return false;
    if (!value_of(c, sField, iRecord, sRecord, 2, v.fXX, report) ||
        !value_of(c, sField, iRecord, sRecord, 3, v.fYY, report) ||
        !value_of(c, sField, iRecord, sRecord, 4, v.fZZ, report)) {
        g.refuse(sLineName, true, v.fSS, iRecord, "has no readable position (east, north or elevation)");
        return false;
    }
    // bad_resistivity is reached only when a value was read, so an empty field is not also
    // reported as out of range.
    if (!value_of(c, sField, iRecord, sRecord, 5, v.fRR, report) || bad_resistivity(v.fRR, iRecord, sRecord, report)) {
        g.refuse(sLineName, true, v.fSS, iRecord, "has no valid resistivity");
        return false;
    }
    return true;
}

// A row whose first field is a word for a number that is none ("Inf",
// "Infinity", "NaN"; "-Inf" begins with a sign) is a data row that cannot
// be read, not a label line.
bool number_word(std::string_view sRecord) {
    // The word ends at a comma, blank or tab: "NaN, 120.5" gives "NAN" and stays a data row, while
    // "Northing" goes on to the label routine.
    const std::string w = str_util::str_upcase(sRecord.substr(0, sRecord.find_first_of(", \t")));
    return w == "INF" || w == "INFINITY" || w == "NAN";
}

bool is_comment(char c) { return c == '\\' || c == '/' || c == '!' || c == '"'; }
// The range also holds the six characters between 'Z' and 'a', the backslash among them, so the
// callers test for comment marks first.
bool is_label(char c) { return static_cast<unsigned char>(c) >= 65 && static_cast<unsigned char>(c) <= 122; }


// The line name of a row: field k when the row has it, else the fallback.
std::string line_name_of(const columns& c, const std::vector<std::string>& sField, std::size_t v,
                         std::string_view fallback) {
    // v is an index from 0, not the variable number from 1 that value_of takes: LINE is 5 for .m1d
    // and .mtm, 6 for .ipm. A row too short to hold the field gets the fallback. The cut to 16
    // matches the one grouping compares with.
    const int32_t k = c.KCol[v];
    if (k > 0 && k <= c.NFC) return str_util::cut(sField[static_cast<std::size_t>(k - 1)], 16);
    return str_util::cut(fallback, 16);
}

std::string sibling(std::string_view sPath, std::string_view sExt) {
    const std::string path(str_util::trim_right(sPath));
    // A negative position is raised to 0 first; the cast would turn it into a huge length and keep
    // the whole path with its old extension.
    return path.substr(0, static_cast<std::size_t>(std::max(file_util::index_fext(path), 0))) + std::string(sExt);
}

// This only reports; the caller has to refuse the row itself.
void ip_warning(float fPP, int32_t iRecord, std::string_view sRecord, const log_file::report_to& report) {
    const auto v = fortran_format::write("(F0.1)", {fPP});
    say(report, {" WARNING: Invalid IP = " + v.value_or("*") + " on record " + std::to_string(iRecord),
                 str_util::cut(sRecord, 128), "Data record " + std::to_string(iRecord) + " will be dropped."});
}

// One body serves both passes, so that counting and reading apply the same row rules. Rows go
// through the column map and row_of to grouping; unlike the grids, the columns are neither
// reordered nor moved to midpoints.
void m1d_pass(zmap_data::store& Z, std::string_view sPath, bool bRead, int32_t& iError,
              const log_file::report_to& report) {
    iError = 0;
    const label_table& t = m1d_table();
    const std::string sFileName = file_name_of(sPath);
    log_file::logtext(bRead ? "Reading model values from " + sFileName : "Counting model values in " + sFileName);
    text_encoding::ifstream in;
    if (!open_input(sPath, in)) {
        iError = report_open_error(sPath, in, report);
        return;
    }
    columns c;
    c.set_defaults(t, kM1DCol, 5);
    grouping g(Z, bRead, sFileName, report);
    // Data rows do not wait for this flag, so a file without a label line is read under kM1DCol.
    // It makes the loop skip the label lines after the first good one.
    bool bValidData = false;
    // The fields of the label line taken; 0 in the fixed layout.
    int32_t nLabels = 0;
    std::vector<std::string> sField;
    std::string raw;
    for (int32_t iRecord = 1; record_reader::read_record(in, raw); ++iRecord) {
        std::string sRecord = shift_left(raw);
        // At least three characters remain, so the tests of sRecord[0] and sRecord[1] stay inside
        // the string.
        if (str_util::len_trim(sRecord) < 3) continue;
        // Quoted labels begin with a mark that is_comment takes for a comment, so the quotes are
        // blanked first: "Station","East" becomes Station , East and reaches the label routine.
        if (sRecord[0] == '"' && sRecord[1] == 'S') {
            for (char& ch : sRecord)
                if (ch == '"') ch = ' ';
            sRecord = shift_left(sRecord);
        }
        const char first = sRecord[0];
        if (is_comment(first)) continue;
        if (is_label(first) && !number_word(sRecord)) {
            if (bValidData) continue;
            bValidData = take_label_line(t, c, sFileName, sRecord, iRecord, iError, report);
            if (bValidData) nLabels = column_spec::field_count(sRecord, MFld + 1);
            // Fields count from 1 and labels from 0: a resistivity in field 6 takes sLabel[5]. The
            // count pass sets the store's label, and the read pass leaves it alone.
            if (bValidData && !bRead && c.KCol[4] > 0) Z.sRMLabel = c.sLabel[static_cast<std::size_t>(c.KCol[4] - 1)];
            continue;
        }
        // The first character has already passed is_comment, so this catches a mark in second
        // place, as in "1!".
        if (sRecord.substr(0, 2).find_first_of("!\\/\"") != std::string::npos) continue;
        // One field more than a row holds tells a row that has more.
        str_util::str_parse_fld(sRecord, MFld + 1, c.NFC, sField, LField);
        const std::string sLineName = line_name_of(c, sField, 5, "");
        // A row that does not stand under its labels would be read shifted.
        if (nLabels > 0) {
            const int32_t nFields = column_spec::field_count(c.NFC, sRecord, MFld + 1);
            if (const std::string why = column_spec::row_misfit(nFields, nLabels, MFld + 1); !why.empty()) {
                float fSS = 0;
                // The station is still tried: with it refuse can tell a missing node from a lost
                // surface.
                const bool bStation = value_of(c, sField, iRecord, sRecord, 1, fSS, report);
                g.refuse(sLineName, bStation, fSS, iRecord, why);
                continue;
            }
        }
        // Layers the data do not see are no model to slice.
        if (float fSeen = 1.0f; value_of(c, sField, iRecord, sRecord, 7, fSeen, report) && fSeen == 0.0f) continue;
        row_values v;
        // This kind has no data file to trim it, so the limits are wide open.
        if (!row_of(c, sField, iRecord, sRecord, sLineName, -1.0E32f, 1.0E32f, g, v, report)) continue;
        // Only the read pass can get false here. The loop ends, and finish still logs what was
        // grouped.
        if (!g.add(sLineName, v.fSS, v.fXX, v.fYY, v.fZZ, v.fRR, 0.0f)) break;
    }
    g.finish(bRead ? " points read from " : " points counted in ");
}

// The read pass takes the station range from the .ipd of the same name, groups the rows, then
// orders the new columns and moves them to midpoints. The count pass applies no range, so it can
// count more than is read.
void ipm_pass(zmap_data::store& Z, std::string_view sPath, bool bRead, int32_t& iError,
              const log_file::report_to& report) {
    iError = 0;
    const label_table& t = ipm_table();
    const std::string sFileName = file_name_of(sPath);
    int32_t iLineBeg = 0;
    float fStnDataBeg = -1.0E32f, fStnDataEnd = 1.0E32f;
    if (bRead) {
        // Taken before anything is appended, so that iLineBeg..Z.NLine later covers this file's
        // lines and leaves those already in the store untouched.
        iLineBeg = Z.NLine + 1;
        ipd_read_stnrange(Z, sibling(sPath, ".ipd"), fStnDataBeg, fStnDataEnd, iError, report);
        log_file::logtext("Reading model values from " + sFileName);
    }
    text_encoding::ifstream in;
    if (!open_input(sPath, in)) {
        iError = report_open_error(sPath, in, report);
        return;
    }
    // Drops the status of the .ipd: without that file the range is -1.0E32 to 1.0E32 and the
    // section is read whole.
    iError = 0;
    columns c;
    c.set_defaults(t, kIPMCol, 6);
    grouping g(Z, bRead, sFileName, report);
    // True from the start, so rows before a label line are read under the defaults. Unlike in
    // m1d_pass, a later label line replaces the map, and one that fails holds back the rows until
    // a good one follows.
    bool bValidData = true;
    std::vector<std::string> sField;
    std::string raw;
    for (int32_t iRecord = 1; record_reader::read_record(in, raw); ++iRecord) {
        const std::string& rec = raw;
        if (str_util::len_trim(rec) < 3) continue;
        const std::string sRecord = shift_left(rec);
        const char first = sRecord[0];
        if (is_comment(first)) continue;
        if (is_label(first) && !number_word(sRecord)) {
            bValidData = take_label_line(t, c, sFileName, sRecord, iRecord, iError, report);
            if (bValidData && !bRead) {
                if (c.KCol[4] > 0) Z.sRMLabel = c.sLabel[static_cast<std::size_t>(c.KCol[4] - 1)];
                if (c.KCol[5] > 0) Z.sPMLabel = c.sLabel[static_cast<std::size_t>(c.KCol[5] - 1)];
            }
            continue;
        }
        if (!bValidData) continue;
        str_util::str_parse_fld(sRecord, MFld, c.NFC, sField, LField);
        const std::string sLineName = line_name_of(c, sField, 6, "");
        row_values v;
        if (!row_of(c, sField, iRecord, sRecord, sLineName, fStnDataBeg, fStnDataEnd, g, v, report)) continue;
        float fPP = 0;
        // 0 and 3141 are both accepted. The range is tested again inside so that a failed field
        // which left fPP at 0 is refused without the warning; a value of -5 gets both.
        if (!value_of(c, sField, iRecord, sRecord, 6, fPP, report) || fPP < 0 || fPP > 3141) {
            if (fPP < 0 || fPP > 3141) ip_warning(fPP, iRecord, sRecord, report);
            g.refuse(sLineName, true, v.fSS, iRecord, "has no valid IP");
            continue;
        }
        if (!g.add(sLineName, v.fSS, v.fXX, v.fYY, v.fZZ, v.fRR, fPP)) break;
    }
    in.close();
    // Ordering has to come before the shift, since a midpoint lies between neighbours on the line.
    // The test skips a file that appended no line.
    if (bRead && Z.NLine >= iLineBeg) order_node_columns(Z, iLineBeg, Z.NLine, sFileName, report);
    if (bRead && Z.NLine >= 1 && Z.NStn >= 2 && g.NPF >= 2)
        shift_pixel_xyz(Z, iLineBeg, Z.NLine, iError);
    // The logged figures are those of grouping, so columns that order_node_columns left out as
    // repeated are still in them.
    g.finish(bRead ? " points read from " : " points counted in ");
}

// The header is read by a call of its own, then the file is opened again for the rows. The loop
// switches between header and data: '&' opens the namelist, '/' closes it, and rows count only
// outside it.
void mtm_pass(zmap_data::store& Z, std::string_view sPath, bool bRead, int32_t& iError,
              const log_file::report_to& report) {
    iError = 0;
    const label_table& t = mtm_table();
    const std::string sFileName = file_name_of(sPath);
    const int32_t iLineBeg = Z.NLine + 1;
    mvx_namelist::vindo_namelist_initialize();
    mvx_namelist::vindo_namelist_get(sPath, iError, report);
    // A header that fails ends both passes here, before any count or row reaches the store.
    if (iError != 0) return;
    const std::string sNamelistLine(mvx_namelist::LineName());
    float fStnDataBeg = -1.0E32f, fStnDataEnd = 1.0E32f;
    if (bRead) {
        // A status of its own, so that a missing .mtd does not make the reading fail.
        int32_t ist = 0;
        mtd_read_stnrange(Z, sibling(sPath, ".mtd"), fStnDataBeg, fStnDataEnd, ist, report);
        // The .mtd range runs from the smallest to the largest station, so it is widened here: 10
        // to 20 with 1 station per dipole becomes 9 to 21. The wide range of a missing file stays
        // as it is, 1.0E32 being too large for a float to show the difference.
        fStnDataBeg -= mvx_namelist::StnPerDipole();
        fStnDataEnd += mvx_namelist::StnPerDipole();
    }
    text_encoding::ifstream in;
    if (!open_input(sPath, in)) {
        iError = report_open_error(sPath, in, report);
        return;
    }
    columns c;
    c.set_defaults(t, kMTMCol, 6);
    grouping g(Z, bRead, sFileName, report);
    bool bNamelist = false, bValidData = false;
    std::vector<std::string> sField;
    std::string raw;
    for (int32_t iRecord = 1; record_reader::read_record(in, raw); ++iRecord) {
        std::string sRecord = raw;
        if (sRecord.substr(0, 16).find("\"Station") != std::string::npos) {
            for (char& ch : sRecord)
                if (ch == '"') ch = ' ';
        }
        sRecord = shift_left(sRecord);
        // The length is tested further down, so an empty record has to be caught here.
        const char first = sRecord.empty() ? ' ' : sRecord[0];
        if (first == '&') {
            bNamelist = true;
            bValidData = false;
            continue;
        }
        // Must stand before the length test, as a lone "/" is shorter than 4 characters. The slash
        // also restores the default columns, so rows may follow the header without a label line.
        if (first == '/') {
            bNamelist = false;
            bValidData = true;
            c.set_defaults(t, kMTMCol, c.NFC);
            continue;
        }
        if (str_util::len_trim(sRecord) < 4 || first == '\\' || first == '!' || first == '"') continue;
        if (is_label(first) && !number_word(sRecord)) {
            // Namelist items begin with a letter too and would otherwise be taken for labels.
            if (bNamelist) continue;
            int32_t ist = 0;
            // Missing labels give false with ist 0: the loop goes on, but rows are skipped until a
            // good label line or a '/'.
            bValidData = take_label_line(t, c, sFileName, sRecord, iRecord, ist, report);
            iError = ist;
            // A label line the label routine could not settle ends the file here.
            if (ist != 0) break;
            if (bValidData && !bRead && c.KCol[4] > 0) Z.sRMLabel = c.sLabel[static_cast<std::size_t>(c.KCol[4] - 1)];
            continue;
        }
        if (bNamelist || !bValidData) continue;
        str_util::str_parse_fld(sRecord, MFld, c.NFC, sField, LField);
        // Rows without a LINE field belong to the line named in the header.
        const std::string sLineName = line_name_of(c, sField, 5, sNamelistLine);
        row_values v;
        if (!row_of(c, sField, iRecord, sRecord, sLineName, fStnDataBeg, fStnDataEnd, g, v, report)) continue;
        if (!g.add(sLineName, v.fSS, v.fXX, v.fYY, v.fZZ, v.fRR, 0.0f)) break;
    }
    in.close();
    if (bRead && Z.NLine >= iLineBeg) order_node_columns(Z, iLineBeg, Z.NLine, sFileName, report);
    if (bRead && Z.NLine >= 1 && Z.NStn >= 2 && g.NPF >= 2)
        shift_pixel_xyz(Z, iLineBeg, Z.NLine, iError);
    g.finish(bRead ? " points read from " : " points counted in ");
}

}  // namespace

// Adds to NLine, NStn and NPM and may set the resistivity label; a file that cannot be opened adds
// nothing.
void m1d_count(zmap_data::store& Z, std::string_view sM1DFile, int32_t& iError, const log_file::report_to& report) {
    m1d_pass(Z, sM1DFile, false, iError, report);
}
void m1d_read(zmap_data::store& Z, std::string_view sM1DFile, int32_t& iError, const log_file::report_to& report) {
    m1d_pass(Z, sM1DFile, true, iError, report);
}
void ipm_count(zmap_data::store& Z, std::string_view sIPMFile, int32_t& iError, const log_file::report_to& report) {
    ipm_pass(Z, sIPMFile, false, iError, report);
}
// Changes more than it appends: the new lines are also reordered and shifted.
void ipm_read(zmap_data::store& Z, std::string_view sIPMFile, int32_t& iError, const log_file::report_to& report) {
    ipm_pass(Z, sIPMFile, true, iError, report);
}
// Needs a readable header as well, though the station range is not applied.
void mtm_count(zmap_data::store& Z, std::string_view sMtmFile, int32_t& iError, const log_file::report_to& report) {
    mtm_pass(Z, sMtmFile, false, iError, report);
}
void mtm_read(zmap_data::store& Z, std::string_view sMtmFile, int32_t& iError, const log_file::report_to& report) {
    mtm_pass(Z, sMtmFile, true, iError, report);
}

}  // namespace slicing
