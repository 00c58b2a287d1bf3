// SEG-Y export of the model section: rev 1 layout (3200-byte EBCDIC text
// header, 400-byte binary header, 240-byte trace headers, IEEE float samples),
// everything big-endian whatever the machine. Also the import of trace
// positions from another SEG-Y file, so that the exported traces can sit
// where a seismic line's traces are, and a plain listing of a SEG-Y file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/missing_value.h"
#include "sections/store_fwd.h"


namespace segy_file {

inline constexpr int32_t kMaxSamples = 2048;
inline constexpr int32_t kMaxTraces = 32776;
// The sample written where the section has no model (below the deepest
// pixel of the column that owns the trace, or a pixel without a value): the
// suite's missing value, named in text-header line 36.
inline constexpr float kBlankSample = missing_value::FMISSING;
inline constexpr std::string_view kBlankText = "-1.0E+32";

inline constexpr int kTraceHeaderValues = 93;

namespace detail {
// A step the export had to widen because its count exceeded the cap: the
// step asked for, the count it would have made, and the step taken; zero
// steps when nothing was capped.
struct cap_note {
    float asked = 0;
    double count = 0;
    float capped = 0;
};
}  // namespace detail

// The export's and the import's state: the segy_file part of Pantero's
// store (S.segy_file).
struct data {
    // Export range and sampling. Stations are held less ISTNOFFSET once the
    // parameter dialog has opened.
    float FSGYSTNMIN = 0, FSGYSTNMAX = 0, FSGYSTNINC = 1;
    int32_t NSGYTRACE = 0, NSGYPTS = 0;
    float FSGYDZ = 1, FSGYZEXT = 0;
    bool BSGYLOG10 = true;
    int32_t ISGYJOB = 0, ISGYLINE = 0, ISGYSTN = 0;
    std::array<double, 3> DSGYXYZ{};  // east, north, elevation of the current trace
    std::array<std::string, 40> SSEGYH;  // 80 characters each, ASCII while held
    std::string SSGYNAME;                // output file name without its folder

    // Header records as they stand in the file: binary header (bytes
    // 3201-3212 and 3213-3600) and the trace header's 14 blocks of
    // alternating 4- and 2-byte integers (7, 4, 8, 2, 4, 46, 5, 3, 1, 5, 1,
    // 1, 1, 5 elements), kept here one after the other, every element
    // widened to 4 bytes.
    std::array<int32_t, 3> I4RH{};
    std::array<int16_t, 194> I2RH{};
    std::array<int32_t, kTraceHeaderValues> ITH{};
    std::array<float, kMaxSamples> FTRACEDATA{};

    // Imported trace positions (less IXOFFSET, IYOFFSET, ISTNOFFSET as the
    // model's coordinates are); NSGY 0 = none.
    int32_t NSGY = 0;
    std::vector<float> FXSGY, FYSGY, FZSGY, FHSGY, FSSGY;
    std::string SSGYINNAME;  // imported file's name without its folder (64)
    std::string SSGYINPUT;   // path chosen for the import
    float FSGYSEPMIN = 0, FSGYSEPMAX = 0, FSGYSEPAVG = 0;
    int32_t NSGYINRANGE = 0;

    // Column profiles of the four model columns around the current trace,
    // cached by column index (0 = none).
    std::array<std::array<float, kMaxSamples>, 4> FTDAT{};
    std::array<int32_t, 4> IFTDATCOL{};
    int32_t JSGYCOL = 0;
    std::vector<float> FZELEV, FZDATA;

    // The steps the last export widened (detail::trace_cap, sample_cap).
    detail::cap_note trace_cap, sample_cap;
};

// The trace-header blocks: element width in bytes, element count, first
// byte (1-based, within the 240-byte trace header).
struct trace_block {
    int width, count, first;
};
inline constexpr std::array<trace_block, 14> kTraceBlocks = {{{4, 7, 1},
                                                              {2, 4, 29},
                                                              {4, 8, 37},
                                                              {2, 2, 69},
                                                              {4, 4, 73},
                                                              {2, 46, 89},
                                                              {4, 5, 181},
                                                              {2, 3, 201},
                                                              {4, 1, 207},
                                                              {2, 5, 211},
                                                              {4, 1, 221},
                                                              {2, 1, 225},
                                                              {4, 1, 227},
                                                              {2, 5, 231}}};

// ---- writing (the "file" is the image being built for one write) ----
void segy_default_text_header(sections::store& S, int32_t& status);
void segy_write_text_header(sections::store& S, std::string& file, int32_t& status);
void segy_write_reel_header(sections::store& S, std::string& file, int32_t& status);
void segy_write_trace_header(sections::store& S, std::string& file, int32_t ITRACE, int32_t& status);
void segy_grid_trace(sections::store& S, float station, int32_t& status);
void segy_grid_ftdat(sections::store& S, int32_t icol, std::array<float, kMaxSamples>& profile, int32_t& status);

int32_t ichr_to_iebcdic(int32_t code);
int32_t iebcdic_to_ichr(int32_t code);
char schr_to_sebcdic(char c);
char sebcdic_to_schr(char c);
void str_to_ebcdic(std::string& text);
void ebcdic_to_str(std::string& text);

// Parameter dialog 112: 0 Continue, 2 Cancel, 3 closed. Only Continue
// changes the settings.
void segy_verify(sections::store& S, int32_t& status);
// Writes the section as SSGYFILE. 0 written, 1 refused or not written,
// 2/3 the dialog was cancelled or closed.
void segy_write(sections::store& S, std::string_view SSGYFILE, int32_t& status);

// ---- trace positions of another SEG-Y file ----
// 1 when the file cannot be opened; NSGY 0 when no trace was read.
void segy_read_tracexy(sections::store& S, std::string_view path, int32_t& status);
// Station, section position and separation of each imported trace; 1 when
// nothing is imported.
void segy_project_tracexy(sections::store& S, int32_t& status);
void segy_tracexy_csv(sections::store& S, std::string_view path, int32_t& status);
void segy_gridxyz_csv(sections::store& S, std::string_view path, int32_t& status);

// Listing of a SEG-Y file's headers and first trace as "segytest.log".
void segy_read0(sections::store& S, std::string_view path, int32_t& status);


}  // namespace segy_file
