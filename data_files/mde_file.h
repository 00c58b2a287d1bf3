// Survey information files (.mde): "$" metadata records, one a line, among
// free text. One reader takes the file in one pass into its lines; each
// program applies the records its own way (the front end below, the review
// program in review_app, the section program's settings in sections).
// Like every reader here it logs, files and shows nothing itself: its
// notes for the log and its problems go to the caller's report_to, each
// marked with where it goes.
#pragma once

#include "common/text_encoding.h"
#include "inversion_files/ivx_data.h"
#include "metadata/tmp_data.h"
#include <cstdint>
#include <string>
#include <vector>

#include "common/log_file.h"

namespace mde_file {

// ---- the one reader ----

// A line's kind by its first character: "$" a record; "\", "/", "!" or a
// double quote a comment; anything else other text.
enum class kind { record, comment, other };

struct line {
    int32_t record = 0;  // line number, from 1
    std::string text;    // cut to the layout's width, left-adjusted (blanks and tabs)
    kind what = kind::other;
};

// What a program reads of the file.
struct layout {
    std::size_t width = 256;     // lines are cut here
    std::size_t min_length = 2;  // shorter lines (trailing blanks not counted) are skipped
};

struct [[nodiscard]] lines {
    // 0 read to its end; 1 the file could not be opened; 2 a read failed at
    // line failed_line (the lines before it are kept);
    // 3 refused, its text of an encoding no reader takes (kind).
    int32_t status = 0;
    int32_t failed_line = 0;
    std::vector<line> text;  // in file order, short lines left out
    text_encoding::encoding kind = text_encoding::encoding::plain;
};

lines read_lines(const std::string& sPath, const layout& how);

// Applies a file's "$" records to the metadata records at iPriority, and with
// bOtherText every other line but the comments too (the parser takes a "$"
// record wherever it stands before the "="). The parser reports what it
// refuses: another program's record, a keyword no group reads, a bad value
// (a record without a keyword name is said to `say`).
void apply_records(const lines& file, int32_t iPriority, bool bOtherText, const log_file::report_to& say);

// ---- the front end's survey settings ----

// Reads SMDEFILE (chosen in the selector when it does not exist): its
// records at priority 1, then the station numbering and receiver areas get
// their defaults and go to the control settings and the survey settings of
// tmp_data, also when no file was read. Status 0 read, 1 no file read (the
// selector left without OK, or the file could not be opened), 3 the file's
// text is refused (named to say).
[[nodiscard]] int32_t mde_read(ivx_data::control_file& cf, tmp_data::first_pass& fp, std::string& SMDEFILE, const log_file::report_to& say);

}  // namespace mde_file
