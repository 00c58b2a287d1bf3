// Small routines the section program shares: the choice of the input model
// file, the reader of a line of numbers of the model files, bearings,
// point-to-segment distances, the signed logarithmic transform, length units
// and quote removal.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sections/store_fwd.h"

namespace sections {

// Writes a finished export file through a temporary file and rename. On
// failure: the two-line box (sOpenText when the file could not be opened or
// put in place, "ERROR while writing" with the same leading blanks when a
// write failed, then the path), status 2, the old file kept.
int32_t put_export_file(sections::store& S, const std::string& sPath, std::string_view sContent, std::string_view sOpenText);

// How a log line of an export shows the file it names: not at all, its
// path whole, or its name beside the model (with the folder of its own a
// set went to).
enum class export_path : std::uint8_t { none, whole, name };

// The files of one export as one result: while an export_set lives,
// put_export_file only gathers the files (status 0); commit then writes them
// all or none, a failure reported as put_export_file reports it, with the
// note that no file of the export was written (status 2).
//
// What the writers log of their files (export_log) waits in the set as
// well: it is logged as the set is written, each file named where it then
// is, beside the model or in the folder of its own the set went to.
class export_set {
public:
    explicit export_set(store& S);
    // Logs what is still waiting (an export given up before its commit).
    ~export_set();
    export_set(const export_set&) = delete;
    export_set& operator=(const export_set&) = delete;
    int32_t commit();
    // The paths of the files gathered so far, in order.
    [[nodiscard]] std::vector<std::string> pending() const;
    // Each file gathered goes to folder sFolder (ending in a separator)
    // under its own name instead, and the log lines waiting name it there.
    void move_to(const std::string& sFolder);
    // The paths the last commit put in place, in the order they were made
    // (none when it failed).
    [[nodiscard]] const std::vector<std::string>& written() const { return written_; }

private:
    struct file {
        std::string sPath, sContent, sOpenText;
    };
    // A log line naming a file: sBefore, the file, sAfter; the file's path
    // whole, or its name as seen from the folder it was first given in.
    struct note {
        std::string sBefore, sPath, sAfter, sFolder;
        bool bWhole = false, bNamed = false, bIfWritten = false;
    };
    static void say(const note& n);
    std::vector<file> files_;
    std::vector<note> notes_;
    std::vector<std::string> written_;
    store& S;
    export_set* outer_;
    friend int32_t put_export_file(store&, const std::string&, std::string_view, std::string_view);
    friend void export_log(store&, std::string_view, const std::string&, std::string_view, export_path, bool);
};

// A log line of an export (sBefore, the file sPath shown as `shown` says,
// sAfter): logged at once, or while an export_set gathers, when the set is
// written (bIfWritten: only once it was written, a line that says so).
void export_log(store& S, std::string_view sBefore, const std::string& sPath = {}, std::string_view sAfter = {},
                export_path shown = export_path::none, bool bIfWritten = false);

// The model file: from the first command-line argument when bUseCla is set
// and the argument names a file (an argument without an extension gets each
// of sFileExt tried in turn; one beginning with "-" is an option), else from
// the open-file selector. Status 0 chosen, 1 none.
int32_t get_file(bool bUseCla, std::span<const std::string_view> sFileExt, std::string& sFileName);

// Splits a line of numbers at commas and blanks into at most mxval 8-byte
// reals: an empty field between commas and a field holding "*" give fDefault,
// as does text that cannot be read (status = the 1-based position of the
// last such value, else 0). Blanks written before a comma are moved behind
// it in sRecord first.
void getcolumnr8(std::string& sRecord, float fDefault, int32_t mxval, int32_t& nval,
                 std::vector<double>& R8VALUE, int32_t& status);

// Quadrant bearing with two-digit degrees ("N45E", "S05W"); blank outside
// -360..360.
void azmth2brg(float azimuth, std::string& sBearing);
// The same as a value.
std::string bearing_text(float azimuth);

// Distance from (px, py) to the segment (x1, y1)-(x2, y2), 4-byte reals.
float dist2line(float px, float py, float x1, float y1, float x2, float y2);

// asinh(x/2)/ln(10) with the sign of x, and its inverse 10**c - 10**-c
// (c limited to -35..35).
float asinh10(float value);
float sinh10(float value);

// Length-unit index of a unit text: 2 (feet) when its first non-blank
// character is f or F, else 1 (metres).
int32_t checklunit(std::string_view sUnit);

// Removes every apostrophe, then every double quote.
void strip_apostrophies(std::string& sString);

// Offset of a coordinate: the value divided by 10000, truncated toward zero,
// times 10000; 0 for a missing value or one outside the integer range.
int32_t coordinate_offset(double value);

// A transmitter's distance from the line in about three significant
// figures, never finer than 0.01, as "(F10.1)" text; "0" on the line.
std::string distance_text(float distance);

// The file name without its folder ("\" or "/" separate), cut to 64 characters.
std::string short_name(std::string_view sPath);

}  // namespace sections
