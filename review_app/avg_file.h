// The review program's reading of averaged TEM data files (.avg, and .qdb
// of the same layout) into the transient store. Comments and other
// programs' "$" records are kept for the writer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_file.h"
#include "data_files/avg_file.h"
#include "review_plots/tmd_data.h"
#include "review_plots/review_store.h"

namespace review_app::avg_file {

// What a save writes back of the file read ahead of its transients: its
// comment lines and other programs' records, in file order (those in a
// transient's block go back with the transient).
struct kept_lines {
    std::vector<std::string> sAvgCmt, sAvgMde;
};

// Where a reading is: the stations, the window centre and the component of
// the line before, and the window of the transient being read.
struct reading {
    double dTxStnLast = tmd_data::dMissing;
    double dRxStnLast = tmd_data::dMissing;
    float fTWCenLast = tmd_data::fMissing;
    int32_t iWindow = 0;
    int32_t iRxCmpLast = 0;
};

// Reads sAvgFile (through the one reader of such files) into the store, the
// lines a save writes back into `kept` when it is given. Status 0 when
// transients were read, else 1. Every problem met (a label line without a
// required column, an unreadable value, a dropped line) is handed to
// `report`.
[[nodiscard]] int32_t avg_read(review_plots::review_store& rs, const std::string& sAvgFile,
                               const log_file::report_to& report, kept_lines* kept = nullptr);
// One data line into the store, the reading moved on. Status 0 stored or
// ignored, 1 dropped with a message to `report`, -1 the store is full.
[[nodiscard]] int32_t avg_read_data(review_plots::review_store& rs, const ::avg_file::data_line& d, reading& at,
                                    const log_file::report_to& report);

// Counting pass: the survey lines of the file (keys "LINE TYPE" in
// sLineList, names in sLineName) and the transients per line in nLineTrns,
// NLine of them. Status 0 when a line and a transient were found.
[[nodiscard]] int32_t avg_count_tem(const std::string& sAvgFile, int32_t& NLine, std::span<std::string> sLineList,
                                    std::span<std::string> sLineName, std::span<int32_t> nLineTrns);

// The survey block of a written file (appended to out); sets the survey's
// time unit to milliseconds. Status 0.
void avg_write_tem_line_md(review_plots::review_store& rs, std::string& out, int32_t& istatus);
// The block ahead of one transient's table. Status 1 (nothing appended)
// when the receiver-numbering increment is zero.
void avg_write_tem_trns_md(review_plots::review_store& rs, const tmd_data::Trn& hTrnK, std::string& out,
                           int32_t& istatus);
// Writes the store as sAvgFile (replaced whole, or left as it was).
// Status 1 without transients or when the file cannot be written. Depths of
// windows with an apparent resistivity are recomputed in the store.
void avg_write(review_plots::review_store& rs, const std::string& sAvgFile, int32_t& istatus,
               const kept_lines& kept = {});
// The file's text as avg_write writes it.
std::string avg_file_text(review_plots::review_store& rs, const kept_lines& kept = {});

// The legacy fixed-column layout: writer, its text and its window times
// (sTWC: the text of window time fTWC in ms).
void avg_write0(review_plots::review_store& rs, const std::string& sFile, int32_t& istatus);
std::string avg_file_text0(review_plots::review_store& rs);
void avg_write_twc0(float fTWC, std::string& sTWC);

// Axis (1..3) and field type (1 E, 2 H, 3 none) named in a record text.
void srecord_to_jcmp(std::string_view sRecord, int32_t& jaxis, int32_t& jtype);


}  // namespace review_app::avg_file
