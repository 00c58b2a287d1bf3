// CSV model tables: one model point per row, grouped into lines by the line
// column and into station columns by the coordinates.
#include "common/limits.h"
#include <array>
#include <cmath>
#include <fstream>

#include "common/log_file.h"
#include "common/record_reader.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "screen/str_util_dialogs.h"
#include "slicing/reader_util.h"
#include "slicing/readers.h"
#include "slicing/zmap_data.h"

namespace slicing {

namespace {

using namespace reader_util;

constexpr int32_t NVar = zmap_data::NCsvVar;
constexpr int32_t MCsvFld = tem_limits::LUMDRA_MCSVFLD;
// The order here fixes the variable numbers: 1 is the station and 8 the skip flag. KCol, the
// remembered labels and kCheck follow the same order. Loops over v count from 0, while column()
// and value() take the number from 1.
constexpr std::array<std::string_view, NVar> kDescription{
    "Station number", "Line number", "Easting coordinate", "Northing coordinate", "Elevation or relative level",
    "Resistivity or slice variable 1", "IP or slice variable 2", "Data error or skip flag variable"};
constexpr std::array<str_util::alias_row, 9> kAlias{{{"EAST", "X"},
                                                     {"ELEV", "Z"},
                                                     {"ELEVATIO", "Z"},
                                                     {"IPINV", "SLICE_DA"},
                                                     {"LINENAME", "LINE"},
                                                     {"NORTH", "Y"},
                                                     {"RESINV", "SLICE_DA"},
                                                     {"SKIP", "DATA_ERR"},
                                                     {"STN", "STATION"}}};
// Easting, northing and elevation, the same three variables without which a data row is dropped
// further down.
constexpr std::array<int32_t, 3> kCheck{3, 4, 5};

// Counting and reading share this one walk, so both split the rows into lines, stations and points
// by the same tests. With bRead false nothing is appended and the totals in Z grow; with bRead
// true each new line, station and point goes to the store. Both passes set the resistivity, IP and
// skip labels from the headings.
void csv_pass(zmap_data::store& Z, std::string_view sCsvFile, bool bRead, int32_t& iError,
              const log_file::report_to& report) {
    iError = 0;
    // The variable labels of each pass: a matched variable is remembered
    // under the first 8 characters of its column's label for the rest of
    // the run.
    auto& label = bRead ? Z.memory.sReadLabel : Z.memory.sCountLabel;
    const std::string sFileName = file_name_of(sCsvFile);
    text_encoding::ifstream in;
    if (!open_input(sCsvFile, in)) {
        iError = report_open_error(sCsvFile, in, report);
        return;
    }
    // KCol holds column numbers counted from 1; 0 means the variable has no column.
    std::vector<int32_t> KCol(NVar, 0), JCol(MCsvFld, 0);
    std::vector<std::string> sLabel, sField;
    int32_t NFld = 0;
    // Data rows are ignored until a heading row has been matched. A later heading row that fails
    // to match switches this off again.
    bool bValidData = false;
    std::string sLineName0;
    bool bFirstRow = true;
    float fXX0 = zmap_data::kMissing, fYY0 = zmap_data::kMissing;
    int32_t NLF = 0, NSF = 0, NPF = 0;
    bool bStopped = false;
    std::string raw;
    // Skipped records count too, because continue still runs the increment, so iRecord stays the
    // record's position in the file.
    for (int32_t iRecord = 1; !bStopped && record_reader::read_record(in, raw); ++iRecord) {
        // The whole line: a cut one would lose or change the values at its end.
        if (str_util::len_trim(raw) < 4) continue;
        const std::string sRecord = shift_left(raw);
        const char first = sRecord[0];
        if (first == '\\' || first == '/' || first == '!' || first == '"' || first == '$') continue;
        // Codes 65 to 122 run from 'A' to 'z', so a record that starts with a letter is taken as
        // column headings. Digits, signs and a decimal point lie below 65 and go on as data.
        if (static_cast<unsigned char>(first) >= 65 && static_cast<unsigned char>(first) <= 122) {
            std::array<std::string_view, NVar> cid;
            // cid only views the remembered labels, so label must not change before the dialog has
            // returned.
            for (std::size_t v = 0; v < NVar; ++v) cid[v] = label[v];
            int32_t istat = 0;
            str_util::str_column_labels_dialog(sFileName, sRecord, false, static_cast<int32_t>(kAlias.size()),
                                               kAlias, NVar, cid, kDescription, KCol,
                                               static_cast<int32_t>(kCheck.size()), kCheck, MCsvFld, NFld, JCol,
                                               sLabel, istat, report, LField);
            iError = istat;
            // Status 2 ends the whole program; another nonzero status only makes the rows below
            // this heading be skipped.
            if (istat == 2) stop_program(1);
            bValidData = istat == 0;
            if (!bValidData) continue;
            for (std::size_t v = 0; v < NVar; ++v) {
                const int32_t k = KCol[v];
                if (k < 1 || k > static_cast<int32_t>(sLabel.size())) continue;
                const std::string& lab = sLabel[static_cast<std::size_t>(k - 1)];
                // The remembered label is upper case and cut to 8, while the store's labels keep
                // their case and up to 16 characters: "Resistivity" is remembered as "RESISTIV"
                // but shown whole.
                label[v] = str_util::cut(str_util::str_upcase(lab), 8);
                if (v == 5) Z.sRMLabel = str_util::cut(lab, 16);
                if (v == 6) Z.sPMLabel = str_util::cut(lab, 16);
                if (v == 7) Z.sSkipLabel = str_util::cut(lab, 16);
            }
            continue;
        }
        if (!bValidData) continue;
        int32_t NFC = 0;
        str_util::str_parse_fld(sRecord, MCsvFld, NFC, sField, LField);
        auto column = [&](int32_t v) { return KCol[static_cast<std::size_t>(v - 1)]; };
        // A value of variable v: fallback when it has no column; false drops the row.
        auto value = [&](int32_t v, float fallback, bool bCountShort, float& f) {
            const int32_t k = column(v);
            // The test for a short row applies in the counting pass only, and only to variables
            // called with bCountShort.
            if (k < 1 || (bCountShort && !bRead && k > NFC)) {
                f = fallback;
                return true;
            }
            const auto kk = static_cast<std::size_t>(k - 1);
            int32_t ierr = 0;
            str_util::fld_to_r4(iRecord, sRecord, kk < sField.size() ? sField[kk] : std::string(),
                                kk < sLabel.size() ? sLabel[kk] : std::string(), zmap_data::kMissing, f, ierr, report);
            return ierr == 0;
        };
        float fSS = 0, fXX = 0, fYY = 0, fZZ = 0, fRR = 0, fPP = 0, fSkip = 2.0f;
        if (!value(1, 0.0f, false, fSS)) continue;
        // The name stays text and is cut to 16 characters. Without a line column it is empty in
        // each row, which puts the whole file on one line.
        const std::string sLineName =
            column(2) > 0 && column(2) <= static_cast<int32_t>(sField.size())
                ? str_util::cut(sField[static_cast<std::size_t>(column(2) - 1)], 16)
                : std::string();
        if (column(3) < 1 || column(4) < 1 || column(5) < 1) continue;
        if (!value(3, 0.0f, false, fXX) || !value(4, 0.0f, false, fYY) || !value(5, 0.0f, false, fZZ)) continue;
        // Without a resistivity column the value is missing, never 0.
        if (!value(6, zmap_data::kMissing, true, fRR) || !value(7, 0.0f, true, fPP)) continue;
        if (column(8) > 0) {
            if (!value(8, 2.0f, true, fSkip)) continue;
            // Both limits are kept: a flag equal to fSkipMin or fSkipMax passes.
            if (fSkip < Z.fSkipMin || fSkip > Z.fSkipMax) continue;
        }
        // Only the row before is compared, so names A, A, B, A give three lines. bFirstRow is
        // needed because an empty first name equals the initial sLineName0.
        const bool bNewLine = bFirstRow || sLineName != sLineName0;
        if (bNewLine) {
            bFirstRow = false;
            sLineName0 = sLineName;
            ++NLF;
            if (bRead && !Z.append_line(sLineName, sFileName)) break;
        }
        // Positions are compared with the first row of the station, not with the previous row.
        // Eastings 100.0, 100.0008 and 100.0016 give two stations, as the third is 0.0016 from the
        // first. A new line opens a station even at an unchanged position.
        if (bNewLine || std::fabs(fXX - fXX0) > 0.001f || std::fabs(fYY - fYY0) > 0.001f) {
            fXX0 = fXX;
            fYY0 = fYY;
            ++NSF;
            if (bRead && !Z.append_station(fSS, fXX, fYY, fZZ, sFileName)) break;
        }
        ++NPF;
        if (bRead && !Z.append_pixel(fZZ, fRR, fPP, sFileName)) bStopped = true;
    }
    // Added rather than assigned, so the totals of several files add up.
    if (!bRead) {
        Z.NLine += NLF;
        Z.NStn += NSF;
        Z.NPM += NPF;
    }
    log_file::logtext(std::to_string(NLF) + " lines, " + std::to_string(NSF) + " stations and " +
                      std::to_string(NPF) + " points counted in " + std::string(str_util::trim(sFileName)));
}

}  // namespace


void csv_count(zmap_data::store& Z, std::string_view sCsvFile, int32_t& iError, const log_file::report_to& report) {
    csv_pass(Z, sCsvFile, false, iError, report);
}
void csv_read(zmap_data::store& Z, std::string_view sCsvFile, int32_t& iError, const log_file::report_to& report) {
    csv_pass(Z, sCsvFile, true, iError, report);
}

}  // namespace slicing
