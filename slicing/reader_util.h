// What Lumdra's model readers share: the record loop's small rules, the
// label-line handling with its reports, and the grouping of accepted rows
// into lines, station columns and pixels (counted, or appended to the store).
#pragma once

#include "common/limits.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/str_util.h"
#include "common/text_encoding.h"
#include "slicing/zmap_data.h"

namespace slicing::reader_util {

inline constexpr int32_t MFld = tem_limits::LUMDRA_MFLD;  // fields of a row, labels of a label line
inline constexpr std::size_t LField = 16;                 // characters kept of each

// The labels, descriptions, aliases and required variables of a file kind.
struct label_table {
    std::vector<std::string_view> CID;
    std::vector<std::string_view> sVariable;
    std::vector<str_util::alias_row> CAlias;  // ascending by alias
    std::vector<int32_t> iCheck;
};

// The column map of a call.
struct columns {
    std::vector<int32_t> KCol, JCol;
    std::vector<std::string> sLabel;
    int32_t NFC = 0;
    // The kind's defaults: KCol of every variable, then the labels of the
    // columns they give.
    void set_defaults(const label_table& t, std::span<const int32_t> kdefault, int32_t nfc);
};

// Hands a problem of the file being read to the reading's report.
void say(const log_file::report_to& report, std::vector<std::string> lines);

// File name without its folder, cut to 32 characters.
std::string file_name_of(std::string_view sPath);
// The record without leading blanks.
std::string shift_left(std::string_view s);
// A row value: field KCol(v) read as a 4-byte real (default -1.0E32);
// false when the variable has no column or the field gives no value.
bool value_of(const columns& c, const std::vector<std::string>& sField, int32_t iRecord,
              std::string_view sRecord, int32_t v, float& f, const log_file::report_to& report);

// Hands a label line to the label routine and checks the required labels.
// True when the line gives every required label (reports otherwise).
// iError receives the label routine's status.
bool take_label_line(const label_table& t, columns& c, std::string_view sFileName, std::string_view sRecord,
                     int32_t iRecord, int32_t& iError, const log_file::report_to& report);

// "WARNING: Invalid model resistivity =..." (three lines); true when the
// value lies outside 1.0E-9 .. 1.0E+9 (a value that is not a number passes).
bool bad_resistivity(float fRR, int32_t iRecord, std::string_view sRecord, const log_file::report_to& report);

// Reports that a file cannot be opened (in: the stream that failed to open
// it, which tells a file whose text is refused); returns the status to give
// back.
int32_t report_open_error(std::string_view sPath, const text_encoding::ifstream& in, const log_file::report_to& report);

// Grouping of accepted rows: a new line when the line name changes, a new
// column when the station or its easting or northing moves by more than
// 0.001; the read pass appends.
//
// A row that cannot be used is handed to refuse instead. Inside a station's
// column it is a missing node and only the row is left out; a row that would
// begin a column is the station's surface, from which every depth of the
// column is measured, so the whole station is left out (the next column that
// begins, when the row does not say its station). The read pass says which.
class grouping {
public:
    grouping(zmap_data::store& Z, bool bRead, std::string sFileName, log_file::report_to report)
        : Z(Z), read_(bRead), name_(std::move(sFileName)), report_(std::move(report)) {}
    // False when the store refused the row (the file changed between passes).
    bool add(std::string_view sLineName, float fSS, float fXX, float fYY, float fZZ, float fRR, float fPP);
    // The row on line iRecord cannot be used (sWhy); bStation tells whether
    // its station fSS could be read.
    void refuse(std::string_view sLineName, bool bStation, float fSS, int32_t iRecord, std::string_view sWhy);
    int32_t NLF = 0, NSF = 0, NPF = 0;
    // Adds the counts to the store (count pass) and logs the summary.
    void finish(std::string_view sVerb);

private:
    zmap_data::store& Z;
    bool read_;
    std::string name_;
    log_file::report_to report_;
    std::string sLineName0 = "!\"#$%&'()*+,-./:";
    float fSS0 = missing_value::FMISSING;
    float fXX0_ = missing_value::FMISSING, fYY0_ = missing_value::FMISSING;  // where the column stands
    bool first_ = true;
    // The station left out (its line and number) while its rows come.
    bool bLeftOut_ = false;
    std::string sLeftLine_;
    float fLeftStn_ = 0;
    // A row without a station was refused: the next column that begins
    // may have lost its surface with it.
    int32_t iUnplaced_ = 0;
    // Rows left out on their own (missing nodes), and the first of them.
    int32_t nDropped_ = 0;
    std::string sFirstDropped_;

    bool begins_column(std::string_view sLineName, float fSS) const;
    void leave_out(std::string_view sLineName, float fSS, int32_t iRecord, std::string_view sWhy);
};

// Opens a file for reading (binary: records are split by record_reader).
bool open_input(std::string_view sPath, text_encoding::ifstream& in);

}  // namespace slicing::reader_util
