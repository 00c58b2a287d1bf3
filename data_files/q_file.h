// Raw dB/dt data files (.q): blocks of header lines, each ended by a
// column-header line starting "IIX", then fixed-column data lines (window
// type, station, window centre in ms, value in uV/A) up to a "9999.0" end
// line. One reader takes the file in one pass into its blocks; the front end
// (below) reads the first block's vertical component, the review program
// (review_app) every block the user confirms.
// Like every reader here it logs, files and shows nothing itself: its
// notes for the log and its problems go to the caller's report_to, each
// marked with where it goes.
#pragma once

#include "common/text_encoding.h"
#include "inversion_files/ivx_data.h"
#include "metadata/tmp_data.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/log_file.h"

namespace q_file {

// One data record, "(I2,2F8.0,F12.0)": window type, station, window centre
// (ms) and value. Blanks inside a field are ignored, a blank field is 0.
struct q_data_line {
    int32_t type = 0;
    double station = 0.0;
    float centre = 0.0f;
    float value = 0.0f;
};
// nullopt when a field cannot be read.
std::optional<q_data_line> q_parse_line(const std::string& line);
// "9999.0" in columns 1-10: the end of the data (in a header).
bool q_end_header(const std::string& line);
// The same among data records, where a record of type 1 or 2 is never the end.
bool q_end_data(const std::string& line);

// ---- the one reader ----

struct numbered {
    int32_t record = 0;  // line number, from 1
    std::string text;    // cut at 128 characters
};
struct data_line : numbered {
    std::optional<q_data_line> value;  // nullopt: a field could not be read
};
struct block {
    // Every line up to and with the "IIX" line (or the end line, or the last
    // line of the file).
    std::vector<numbered> header;
    bool labelled = false;   // the header ends with its "IIX" line
    bool end_mark = false;   // the header ends with a "9999.0" line: no data follow
    std::vector<data_line> data;
    bool data_ended = false;  // the data end with their "9999.0" line (else the file ends)
};
struct [[nodiscard]] table {
    // 0 read to its end; 1 the file could not be opened; 2 a read failed at
    // line failed_line (the blocks before it are kept);
    // 3 refused, its text of an encoding no reader takes (kind).
    int32_t status = 0;
    int32_t failed_line = 0;
    std::vector<block> blocks;
    text_encoding::encoding kind = text_encoding::encoding::plain;
};
table read_table(const std::string& sPath);

// ---- the front end's soundings ----

// The file a count read, kept for the read of the same file that follows
// it: the caller holds one from the count to the read.
struct kept_file {
    std::string path;  // the file the count read
    table file;
};
// Reads the file once and counts the soundings of its first block into
// the one-entry line list of tmp_data; the file's blocks are kept for
// q_read. Status 0 when at least one sounding was counted, else 1.
[[nodiscard]] int32_t q_count(tmp_data::first_pass& fp, kept_file& kept, const std::string& SQFILE,
                              const log_file::report_to& say);
// Fills hTrn[0..NTrn) in nV/(A m^2) through the z coil area and station
// scaling of tmp_data (from what q_count kept of the same file, else from
// the file); sets the TEM unit to nV/Am2. Status 0 when at least one
// sounding was read, else 1.
[[nodiscard]] int32_t q_read(ivx_data::control_file& cf, tmp_data::first_pass& fp, kept_file& kept,
                             const std::string& SQFILE, const log_file::report_to& say);

}  // namespace q_file
