// GXF grids: the compressed writer of the section grid and the reader of
// every grid type and sense. The coding arithmetic is 4-byte throughout:
// the characters of a file depend on it.
#include "sections/gxf_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

#include "common/common_tables.h"
#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "common/text_encoding.h"
#include "sections/plt_data.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace gxf_file {


namespace {

// Converts between a grid in memory and GXF text. For writing, gxf_put_grid fills S.gxf_file with
// size, scale and offset, and gxf_put_header and gxf_put_values turn that state and the cells into
// text. For reading, the file is loaded as lines with one moving cursor: gxf_get_header must run
// first, leaving its results in S.gxf_file and the cursor on the first data line, and
// gxf_get_vector then takes one stored row a call. Both directions use the same S.gxf_file, so
// each replaces what the other left there.
constexpr float kMissing = missing_value::FMISSING;
// A cell is data only when it is greater than this; the writer treats the rest as missing.
constexpr float kSetAbove = missing_value::FSET_ABOVE;

std::string fmt(std::string_view f, std::initializer_list<fortran_format::value> v) {
    return fortran_format::write(f, v).value_or(std::string());
}
// Header numbers stand alone on their lines: GDAL's reader takes a leading
// blank for an empty first number.
std::string real_text(float v) { return std::string(str_util::trim(fmt("(1P,G15.7)", {v}))); }

// Uses slot 0 of the shared message buffer, so anything waiting there is overwritten.
void one_line(const std::string& s) {
    log_file::sError[0] = s;
    log_file::logerr(1);
}

}  // namespace

// Writes the code as four base-90 digits, highest first, each shifted by 37 so that the characters
// run from '%' to '~'. 8191 is 0, 1, 1, 1 in base 90 and becomes "%&&&". Codes must lie in 0 to
// 65609999. The marks '!' and '"' sit below '%', so a number cannot be mistaken for them.
void gxf_compress_value4(std::string& SVALUE, int32_t code) {
    if (code <= kMissingCode) {
        SVALUE = "!!!!";
        return;
    }
    SVALUE.assign(4, '%');
    int32_t c = code;
    for (int k = 3; k >= 0; --k) {
        SVALUE[static_cast<std::size_t>(k)] = static_cast<char>(37 + c % 90);
        c /= 90;
    }
}

// Works in two passes: the row is first turned into integer codes, then equal neighbours are
// folded into repeat groups. Scale and offset must already be in S.gxf_file. CBUFF4 is refilled
// for each row, and NC is its token count.
void gxf_compress_vector4(sections::store& S, std::span<const float> FZVECTOR, int32_t& NC, std::vector<std::string>& CBUFF4) {
    const auto n = static_cast<int32_t>(FZVECTOR.size());
    std::vector<int32_t> IVECTOR(FZVECTOR.size());
    for (std::size_t i = 0; i < FZVECTOR.size(); ++i) {
        // A NaN fails this test as well and is coded as missing.
        if (FZVECTOR[i] > kSetAbove) {
            const float q = (FZVECTOR[i] - S.gxf_file.GXF_TOFFSET) / S.gxf_file.GXF_TSCALE;
            // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The sum is made in 8
            // bytes because codes reach tens of millions, where a 4-byte real cannot hold the
            // added half.
            const double h = q > 0.0f ? static_cast<double>(q) + 0.5 : static_cast<double>(q) - 0.5;
            // Clamped first, since casting a value outside the integer range is undefined.
            IVECTOR[i] = static_cast<int32_t>(std::clamp(std::trunc(h), -2147483647.0, 2147483647.0));
        } else {
            IVECTOR[i] = kMissingCode;
        }
    }
    NC = 0;
    CBUFF4.clear();
    std::string tok;
    for (int32_t i = 0; i < n;) {
        int32_t r = 1;
        // A longer run is split at 32767 and goes on as a new group.
        while (i + r < n && r < 32767 && IVECTOR[static_cast<std::size_t>(i + r)] == IVECTOR[static_cast<std::size_t>(i)])
            ++r;
        // A group costs three tokens (mark, count, value), so it pays only from four equal cells
        // on; shorter runs are written cell by cell.
        if (r >= 4) {
            CBUFF4.push_back("\"\"\"\"");
            gxf_compress_value4(tok, r);
            CBUFF4.push_back(tok);
            // Moves to the last cell of the run, so the code below writes the value once and steps
            // past it. Seven equal cells become the mark, 7 and the value.
            i += r - 1;
        }
        gxf_compress_value4(tok, IVECTOR[static_cast<std::size_t>(i)]);
        CBUFF4.push_back(tok);
        ++i;
    }
    NC = static_cast<int32_t>(CBUFF4.size());
}

// Writes each label on its own line with its value on the next. #GRID has to stay last, because
// gxf_get_header stops there and takes what follows as cells.
void gxf_put_header(sections::store& S, std::string& o) {
    auto line = [&](std::string_view s) {
        o += s;
        o += '\n';
    };
    line("#TITLE");
    // gxf_put_grid sets a blank title, so its files carry the default text.
    line(str_util::trim_right(S.gxf_file.GXF_TITLE).empty() ? std::string("GXF compressed grid file.") : S.gxf_file.GXF_TITLE);
    line("#POINTS"), line(fmt("(I0)", {S.gxf_file.GXF_POINTS}));
    line("#ROWS"), line(fmt("(I0)", {S.gxf_file.GXF_ROWS}));
    line("#PTSEPARATION"), line(real_text(S.gxf_file.GXF_PTSEPARATION));
    line("#RWSEPARATION"), line(real_text(S.gxf_file.GXF_RWSEPARATION));
    line("#XORIGIN"), line(real_text(S.gxf_file.GXF_XORIGIN));
    line("#YORIGIN"), line(real_text(S.gxf_file.GXF_YORIGIN));
    line("#ROTATION"), line(real_text(S.gxf_file.GXF_ROTATION));
    line("#ZMINIMUM"), line(real_text(S.gxf_file.GXF_ZMINIMUM));
    line("#ZMAXIMUM"), line(real_text(S.gxf_file.GXF_ZMAXIMUM));
    line("#SENSE"), line(fmt("(I0)", {S.gxf_file.GXF_SENSE}));
    // Unit 2 picks the second table entry; any other setting falls back to the first.
    const std::size_t u = S.plt_limits.ILENGTHUNIT == 2 ? 1 : 0;
    line("#UNIT_LENGTH");
    line(" \"" + std::string(str_util::trim_right(common_tables::SLENGTHUNIT[u])) + "\"," +
         std::string(str_util::trim(str_util::str_write_r4(common_tables::FLENGTHUNIT[u], "(1P,G14.4)"))));
    // Scale first, then offset: the reader assigns the two numbers in this order.
    line("#TRANSFORM"), line(real_text(S.gxf_file.GXF_TSCALE) + " " + real_text(S.gxf_file.GXF_TOFFSET));
    // Named for compressed grids too: outside readers then report their "!!!!"
    // cells as this blank value instead of a dummy of their own.
    line("#DUMMY"), line(real_text(S.gxf_file.GXF_DUMMY));
    line("#GTYPE"), line(fmt("(I2)", {S.gxf_file.GXF_GTYPE}));
    line("#GRID");
}

// Appends the cells row by row, as base-90 tokens for type 4 or as plain numbers for type 0. Any
// other type is refused before anything is appended. FZGRD must hold nx * ny cells with each row
// contiguous.
void gxf_put_values(sections::store& S, int32_t nx, int32_t ny, std::span<const float> FZGRD, std::string& out, int32_t& status) {
    status = 0;
    if (S.gxf_file.GXF_GTYPE != 0 && S.gxf_file.GXF_GTYPE != 4) {
        one_line("ERROR: GXF grid-type, GTYPE=" + fmt("(I0)", {S.gxf_file.GXF_GTYPE}) + ", not implemented.");
        status = 1;
        return;
    }
    std::vector<std::string> CBUFF4;
    for (int32_t iy = 0; iy < ny; ++iy) {
        const auto FZVECTOR =
            FZGRD.subspan(static_cast<std::size_t>(iy) * static_cast<std::size_t>(nx), static_cast<std::size_t>(nx));
        if (S.gxf_file.GXF_GTYPE == 4) {
            int32_t NC = 0;
            gxf_compress_vector4(S, FZVECTOR, NC, CBUFF4);
            for (int32_t k = 0; k < NC; ++k) {
                out += CBUFF4[static_cast<std::size_t>(k)];
                // Twenty tokens of four characters fill 80 columns, the width that
                // gxf_add_to_cbuff scans. Each grid row ends its line, but a repeat mark may fall
                // last on a line with its count on the next, which the reader allows for.
                if (k % 20 == 19 || k == NC - 1) out += '\n';
            }
        } else {
            for (int32_t k = 0; k < nx; ++k) {
                out += fmt("(1P,E15.6)", {FZVECTOR[static_cast<std::size_t>(k)]});
                // Five numbers of 15 characters make 75 columns, and each grid row starts on a new
                // line.
                if (k % 5 == 4 || k == nx - 1) out += '\n';
            }
        }
    }
}

// Finds the data range, derives scale and offset from it, fills S.gxf_file and writes the file as
// type 4. The caller's grid is changed: cells outside the permitted range are clamped in place.
// Status is 1 for an empty grid and 2 when the file cannot be written.
void gxf_put_grid(sections::store& S, std::string_view SGRDFILE, int32_t itrn, float vfactor, float dx, float dy, float x0, float y0,
                  int32_t nx, int32_t ny, std::span<float> FZGRD, int32_t& status) {
    status = 0;
    if (nx < 1 || ny < 1) {
        status = 1;
        return;
    }
    const std::string sFile(str_util::trim_right(SGRDFILE));
    sections::export_log(S, "Writing gridded data into Geosoft-format");
    sections::export_log(S, "", sFile, {}, sections::export_path::whole);
    const auto n = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
    // The starting values are crossed on purpose: with no data cell zmin stays above zmax, the
    // range turns negative and the scale falls back to 1.
    float zmin = 1.0e32f, zmax = missing_value::FSET_ABOVE;
    for (std::size_t k = 0; k < n; ++k)
        if (FZGRD[k] > kSetAbove) zmin = std::min(zmin, FZGRD[k]), zmax = std::max(zmax, FZGRD[k]);
    // Transformed grids are held to -32 to 32, so a single extreme cell cannot stretch the coding
    // range and coarsen the others.
    if (itrn == 1 || itrn == 2) {
        zmin = std::max(zmin, -32.0f);
        zmax = std::min(zmax, 32.0f);
    } else {
        zmin = std::max(zmin, missing_value::FSET_ABOVE);
        zmax = std::min(zmax, 1.0e32f);
    }
    // The limits can cross, and std::clamp needs them in order: if every cell is 40 with itrn 1,
    // zmin is 40 and zmax is 32.
    for (std::size_t k = 0; k < n; ++k)
        if (FZGRD[k] > kSetAbove) FZGRD[k] = std::clamp(FZGRD[k], std::min(zmin, zmax), std::max(zmin, zmax));
    // The extra thousandth keeps the top code near 65544456, under the 65609999 that four base-90
    // digits can hold.
    const float range = (zmax - zmin) * 1.001f;
    // A grid of one value (or none) has no coding range: every code 0 is the offset.
    S.gxf_file.GXF_TSCALE = range > 0.0f ? 1.0f / (65610000.0f / range) : 1.0f;
    // With the lowest value as offset the codes start at 0; the encoder has no sign.
    S.gxf_file.GXF_TOFFSET = zmin;
    S.gxf_file.GXF_TITLE = " ";
    S.gxf_file.GXF_POINTS = nx, S.gxf_file.GXF_ROWS = ny;
    // Only vertical quantities take vfactor, here the row spacing and below it the y origin; the
    // cells and the x axis are left alone.
    S.gxf_file.GXF_PTSEPARATION = dx, S.gxf_file.GXF_RWSEPARATION = dy * vfactor;
    S.gxf_file.GXF_XORIGIN = x0, S.gxf_file.GXF_YORIGIN = y0 * vfactor;
    S.gxf_file.GXF_ROTATION = 0.0f;
    S.gxf_file.GXF_ZMINIMUM = zmin, S.gxf_file.GXF_ZMAXIMUM = zmax;
    // Sense 1 means that rows run left to right from the first y upward, the order FZGRD is
    // written in.
    S.gxf_file.GXF_SENSE = 1;
    S.gxf_file.GXF_DUMMY = kMissing;
    S.gxf_file.GXF_GTYPE = 4;
    std::string out;
    // Header and values read the fields set above, so both calls must come after them.
    gxf_put_header(S, out);
    gxf_put_values(S, nx, ny, FZGRD, out, status);
    if (status != 0) return;
    if (sections::put_export_file(S, sFile, out, "ERROR in opening") != 0) status = 2;
}

// ---------------------------------------------------------------------------
// Reader

bool gxf_lines::get(std::string& s) {
    if (next >= v.size()) return false;
    s = v[next++];
    return true;
}

namespace {

using lines = gxf_lines;

// Reads the complete file into memory, so the header and the rows can share one cursor.
bool load(const std::string& sFile, lines& L) {
    if (!file_util::file_exists(sFile)) return false;
    text_encoding::ifstream in(sFile);
    // Logged here because the bare false result cannot tell the caller why the file was turned
    // down.
    if (in.refused()) log_file::logerr(log_file::message{text_encoding::refusal(in.kind(), sections::short_name(sFile))});
    if (!in) return false;
    for (std::string s; record_reader::read_record(in, s);) L.v.push_back(std::move(s));
    return true;
}

// Free-format numbers from the following lines: 0 read, 1 end of file, 2 unreadable.
int32_t read_numbers(lines& L, std::span<double> out) {
    std::size_t got = 0;
    std::vector<std::string> fld;
    std::string s;
    // The numbers may be spread over several lines, so both values of #TRANSFORM can share a line
    // or take one each. Fields left over on the last line are dropped.
    while (got < out.size()) {
        if (!L.get(s)) return 1;
        int32_t nf = 0;
        str_util::str_parse_fld(s, 1024, nf, fld);
        for (int32_t k = 0; k < nf && got < out.size(); ++k) {
            double v = 0.0;
            if (!str_util::read_item_r8(fld[static_cast<std::size_t>(k)], v)) return 2;
            out[got++] = v;
        }
    }
    return 0;
}

// nLabels counts all lines tried as labels. If the file ends after at most one, it was probably
// read as a single record, so the hint about line ends is added.
void eof_in_header(int32_t nLabels) {
    log_file::sError[0] = "ERROR: Unexpectedly reached end of GXF file while reading header.";
    if (nLabels <= 1) {
        log_file::sError[1] = "This might be a Unix-format text file with lines terminated by <LF> instead of <LF><CR>.";
        log_file::sError[2] = "Try converting file to DOS format with a utility like the PFE editor.";
        log_file::logerr(3);
    } else {
        log_file::logerr(1);
    }
}

}  // namespace

// Collects labelled values until #GRID, checks them, then works out the grid size and the
// direction in which rows are stored. Status 1 means an early end or a value out of range, 2 an
// unreadable value. Spacing and origin are set only on success; nx and ny are zero on failure.
void gxf_get_header(sections::store& S, lines& L, float& dx, float& dy, float& x0, float& y0, int32_t& nx, int32_t& ny,
                    int32_t& status) {
    // Back to defaults, so a label absent from this file does not keep the value of an earlier
    // grid.
    S.gxf_file = data{};
    std::string CLABEL = "????";
    nx = ny = 0;
    status = 0;
    int32_t nLabels = 0;
    std::string s;
    for (;;) {
        if (!L.get(s)) {
            eof_in_header(nLabels);
            status = 1;
            return;
        }
        ++nLabels;
        CLABEL = s.substr(0, 8);
        // The '#' must be one of the first two characters, so one leading blank is accepted. Other
        // lines, including the values of labels not listed below, are passed over.
        if (CLABEL.substr(0, 2).find('#') == std::string::npos) continue;
        const std::string key = str_util::str_upcase(CLABEL);
        if (key.find("#GRID") != std::string::npos) break;
        // Handled apart from the table because the title is the complete next line as text, not a
        // number.
        if (key.find("#TITL") != std::string::npos) {
            if (!L.get(S.gxf_file.GXF_TITLE)) {
                eof_in_header(nLabels);
                status = 1;
                return;
            }
            continue;
        }
        // k is the start of the label, n the count of numbers to read and p the field to fill. The
        // integer flag must match the type behind p, because the void pointer hides it from the
        // compiler.
        struct item {
            const char* k;
            int n;
            void* p;
            bool integer;
        };
        const item items[] = {{"#POIN", 1, &S.gxf_file.GXF_POINTS, true},        {"#ROWS", 1, &S.gxf_file.GXF_ROWS, true},
                              {"#PTSE", 1, &S.gxf_file.GXF_PTSEPARATION, false}, {"#RWSE", 1, &S.gxf_file.GXF_RWSEPARATION, false},
                              {"#XORI", 1, &S.gxf_file.GXF_XORIGIN, false},      {"#YORI", 1, &S.gxf_file.GXF_YORIGIN, false},
                              {"#ROTA", 1, &S.gxf_file.GXF_ROTATION, false},     {"#ZMIN", 1, &S.gxf_file.GXF_ZMINIMUM, false},
                              {"#ZMAX", 1, &S.gxf_file.GXF_ZMAXIMUM, false},     {"#SENS", 1, &S.gxf_file.GXF_SENSE, true},
                              {"#DUMM", 1, &S.gxf_file.GXF_DUMMY, false},        {"#TRAN", 2, &S.gxf_file.GXF_TSCALE, false},
                              {"#GTYP", 1, &S.gxf_file.GXF_GTYPE, true}};
        // The first matching entry reads its numbers and ends the search. A label without an
        // entry, such as #UNIT_LENGTH, matches nothing and the outer loop moves on.
        for (const item& it : items) {
            if (key.find(it.k) == std::string::npos) continue;
            double v[2] = {0.0, 0.0};
            const int32_t r = read_numbers(L, std::span<double>(v, static_cast<std::size_t>(it.n)));
            bool ok = r == 0;
            if (ok && it.integer) {
                // Whole numbers are read as reals first, so 120.5 points are refused rather than
                // cut to 120.
                ok = v[0] == std::trunc(v[0]) && std::fabs(v[0]) < 2147483647.0;
                if (ok) *static_cast<int32_t*>(it.p) = static_cast<int32_t>(v[0]);
            } else if (ok) {
                // Refuses NaN and anything too large for a 4-byte real. With a single number the
                // second slot is still 0 and passes.
                for (double x : v) ok = ok && std::fabs(x) <= std::numeric_limits<float>::max();
                if (ok) {
                    *static_cast<float*>(it.p) = static_cast<float>(v[0]);
                    // Only #TRANSFORM has two numbers; the second is the offset.
                    if (it.n == 2) S.gxf_file.GXF_TOFFSET = static_cast<float>(v[1]);
                }
            }
            // Tested before ok, which is false here too, so that an early end gets its own message
            // and status.
            if (r == 1) {
                eof_in_header(nLabels);
                status = 1;
                return;
            }
            if (!ok) {
                log_file::sError[0] = "GXF_Get_Header.ERROR:";
                log_file::sError[1] = "Unexpected read error while reading " +
                                      std::string(str_util::trim_right(CLABEL)) + " from GXF file header.";
                log_file::logerr(2);
                status = 2;
                return;
            }
            break;
        }
    }
    auto i5 = [](int32_t v) { return fmt("(I5)", {v}); };
    auto g12 = [](float v) { return fmt("(1P,G12.4)", {v}); };
    // The checks do not stop at the first failure, so the log names every bad value in one run.
    if (S.gxf_file.GXF_POINTS < 1) one_line("ERROR: #POINTS=" + i5(S.gxf_file.GXF_POINTS) + " must be greater than 0."), status = 1;
    if (S.gxf_file.GXF_ROWS < 1) one_line("ERROR: #ROWS=" + i5(S.gxf_file.GXF_ROWS) + " must be greater than 0."), status = 1;
    if (!(S.gxf_file.GXF_RWSEPARATION > 0.0f))
        one_line("ERROR: #RWSEPARATION=" + g12(S.gxf_file.GXF_RWSEPARATION) + " must be greater than 0."), status = 1;
    if (!(S.gxf_file.GXF_PTSEPARATION > 0.0f))
        one_line("ERROR: #PTSEPARATION=" + g12(S.gxf_file.GXF_PTSEPARATION) + " must be greater than 0."), status = 1;
    if (S.gxf_file.GXF_ROTATION < -360.0f || S.gxf_file.GXF_ROTATION > 360.0f)
        one_line("WARNING: #ROTATION=" + g12(S.gxf_file.GXF_ROTATION) + " should be between -360 and 360."), status = 1;
    if (S.gxf_file.GXF_SENSE < -4 || S.gxf_file.GXF_SENSE > 4)
        one_line("ERROR: #SENSE=" + i5(S.gxf_file.GXF_SENSE) + " must be between -4 and 4."), status = 1;
    if (S.gxf_file.GXF_GTYPE < 0 || S.gxf_file.GXF_GTYPE > 4)
        one_line("ERROR: #GTYPE=" + i5(S.gxf_file.GXF_GTYPE) + " must be between 0 and 4."), status = 1;
    if (status != 0) return;
    x0 = S.gxf_file.GXF_XORIGIN, y0 = S.gxf_file.GXF_YORIGIN;
    // In these senses a stored row runs along y and fills a grid column, so points and rows change
    // places: 50 points and 20 rows with sense 2 give nx = 20 and ny = 50.
    const bool flip = S.gxf_file.GXF_SENSE == -3 || S.gxf_file.GXF_SENSE == -1 || S.gxf_file.GXF_SENSE == 2 || S.gxf_file.GXF_SENSE == 4;
    if (flip) {
        nx = S.gxf_file.GXF_ROWS, dx = S.gxf_file.GXF_RWSEPARATION, ny = S.gxf_file.GXF_POINTS, dy = S.gxf_file.GXF_PTSEPARATION;
    } else {
        nx = S.gxf_file.GXF_POINTS, dx = S.gxf_file.GXF_PTSEPARATION, ny = S.gxf_file.GXF_ROWS, dy = S.gxf_file.GXF_RWSEPARATION;
    }
    // The magnitude gives the starting corner: 3 and 4 begin at the last x, 2 and 3 at the last y.
    // Positions are 1-based and the ends inclusive. Sense 0 passes the checks and acts like 1.
    const int32_t a = std::abs(S.gxf_file.GXF_SENSE);
    if (a >= 3) S.gxf_file.IXBEG = nx, S.gxf_file.IXEND = 1, S.gxf_file.IXSTEP = -1;
    else S.gxf_file.IXBEG = 1, S.gxf_file.IXEND = nx, S.gxf_file.IXSTEP = 1;
    if (a == 2 || a == 3) S.gxf_file.JYBEG = ny, S.gxf_file.JYEND = 1, S.gxf_file.JYSTEP = -1;
    else S.gxf_file.JYBEG = 1, S.gxf_file.JYEND = ny, S.gxf_file.JYSTEP = 1;
}

namespace {

void data_line_error(const std::string& GXFB) {
    log_file::sError[0] = "ERROR: Unexpected error while reading values from GXF line";
    log_file::sError[1] = GXFB;
    log_file::logerr(2);
}

}  // namespace

// Reverses gxf_compress_value4 for a token of g characters: "%&&&" gives 0, 1, 1, 1 and so 8191. A
// leading '!' means missing at any width. The sum is kept in 64 bits and clamped, so an odd token
// cannot overflow the result.
int32_t igxf_decompress_value(int32_t g, std::string_view CBUFFK) {
    if (!CBUFFK.empty() && CBUFFK[0] == '!') return kMissingCode;
    int64_t code = 0;
    for (int32_t k = 0; k < g && k < static_cast<int32_t>(CBUFFK.size()); ++k)
        code = code * 90 + (static_cast<unsigned char>(CBUFFK[static_cast<std::size_t>(k)]) - 37);
    return static_cast<int32_t>(std::clamp<int64_t>(code, -2147483647, 2147483647));
}

// A count below 1, more values than the row holds or too many tokens
// overfill the row.
bool gxf_add_to_cbuff(sections::store& S, int32_t g, const std::string& GXFB, int32_t npts, int32_t& NCBUFF, int32_t& NVALUES,
                      std::vector<std::string>& CBUFF) {
    // An empty buffer means a new row. Within a row the flag has to survive between calls, as it
    // says that the next token is the count of a mark that ended the previous line.
    if (NCBUFF == 0) S.gxf_file.BREPEATOPEN = false;
    const auto cap = static_cast<std::size_t>(2 * npts + 2);
    // Writes at NCBUFF, growing the buffer when needed, and returns false once the row has more
    // tokens than cap.
    auto store = [&](const std::string& t) {
        if (CBUFF.size() <= static_cast<std::size_t>(NCBUFF)) CBUFF.resize(static_cast<std::size_t>(NCBUFF) + 1);
        CBUFF[static_cast<std::size_t>(NCBUFF++)] = t;
        return static_cast<std::size_t>(NCBUFF) <= cap;
    };
    // Adds one less than the count, because the value token that follows adds the last one: a
    // count of 7 adds 6 here and 1 later.
    auto count = [&](const std::string& t) {
        const int32_t c = igxf_decompress_value(g, t);
        if (c < 1 || c > npts - NVALUES) return false;
        NVALUES += c - 1;
        return true;
    };
    // Cut or padded to exactly 80 characters, so the slices below stay inside the line and a blank
    // marks the end of its tokens.
    const std::string line = GXFB.substr(0, 80) + std::string(80 - std::min<std::size_t>(80, GXFB.size()), ' ');
    const auto G = static_cast<std::size_t>(g);
    // Only whole tokens are taken: with g = 3 a line holds 26 and its last two columns are
    // ignored.
    for (std::size_t p = 0; p + G <= 80; p += G) {
        const std::string t = line.substr(p, G);
        if (t[0] == ' ') break;
        // The row is already full, so a further token is an error.
        if (NVALUES >= npts && !S.gxf_file.BREPEATOPEN) return false;
        if (!store(t)) return false;
        if (S.gxf_file.BREPEATOPEN) {
            if (!count(t)) return false;
            S.gxf_file.BREPEATOPEN = false;
        } else if (t[0] == '"') {
            // The mark is the last token on its line, so its count must come first on the next
            // one.
            if (p + 2 * G > 80 || line[p + G] == ' ') {
                S.gxf_file.BREPEATOPEN = true;
                break;
            }
            p += G;
            const std::string c = line.substr(p, G);
            if (!store(c) || !count(c)) return false;
        } else {
            // Plain values and the value of a repeat group both arrive here and count as one.
            ++NVALUES;
        }
    }
    return true;
}

// Expands the tokens gathered by gxf_add_to_cbuff into npts codes. Everything is preset to
// missing, so cells that no token reaches stay missing.
void gxf_decompress_vector(int32_t g, int32_t NCBUFF, const std::vector<std::string>& CBUFF, int32_t npts,
                           std::vector<int32_t>& IVECTOR) {
    IVECTOR.assign(static_cast<std::size_t>(npts), kMissingCode);
    int32_t j = 0;
    for (int32_t k = 0; k < NCBUFF && j < npts; ++k) {
        const std::string& t = CBUFF[static_cast<std::size_t>(k)];
        if (t[0] != '"') {
            // Types 1 to 4 share this path; only the token width g differs.
            IVECTOR[static_cast<std::size_t>(j++)] = igxf_decompress_value(g, t);
        } else if (k + 2 < NCBUFF) {
            const int32_t c = igxf_decompress_value(g, CBUFF[static_cast<std::size_t>(k + 1)]);
            const int32_t v = igxf_decompress_value(g, CBUFF[static_cast<std::size_t>(k + 2)]);
            for (int32_t r = 0; r < c && j < npts; ++r) IVECTOR[static_cast<std::size_t>(j++)] = v;
            // Skips the count and the value; the loop's own step passes the mark. An incomplete
            // group at the end stops the expansion instead.
            k += 2;
        } else {
            break;
        }
    }
}

namespace {

// gxf_get_vector's steps with its status as the result.
int32_t read_row(sections::store& S, lines& L, std::vector<float>& FZVECTOR) {
    // The length of a row as stored, which equals ny rather than nx when the sense swaps the axes.
    const int32_t npts = S.gxf_file.GXF_POINTS;
    FZVECTOR.assign(static_cast<std::size_t>(npts), kMissing);
    std::string GXFB;
    auto eof = [] {
        one_line("ERROR: Unexpectedly reached end of GXF file while reading grid values.");
        return 2;
    };
    // Type 0 holds plain numbers. A row may span lines, but fields left after its last value are
    // dropped, so the next row must start on a new line.
    if (S.gxf_file.GXF_GTYPE == 0) {
        std::vector<std::string> fld;
        int32_t got = 0;
        while (got < npts) {
            if (!L.get(GXFB)) return eof();
            int32_t nf = 0;
            str_util::str_parse_fld(GXFB, 1024, nf, fld);
            for (int32_t k = 0; k < nf && got < npts; ++k) {
                float v = 0.0f;
                if (!str_util::read_item_r4(fld[static_cast<std::size_t>(k)], v)) {
                    data_line_error(GXFB.substr(0, 80));
                    return 1;
                }
                FZVECTOR[static_cast<std::size_t>(got++)] = v;
            }
        }
        return 0;
    }
    int32_t NCBUFF = 0, NVALUES = 0;
    std::vector<std::string> CBUFF;
    // A row ends only when its values are complete and no repeat mark is still waiting for its
    // count.
    while (NVALUES < npts || S.gxf_file.BREPEATOPEN) {
        if (!L.get(GXFB)) return eof();
        // Lines that begin with '$' carry no cells here.
        if (!GXFB.empty() && GXFB[0] == '$') continue;
        if (!gxf_add_to_cbuff(S, S.gxf_file.GXF_GTYPE, GXFB, npts, NCBUFF, NVALUES, CBUFF)) {
            data_line_error(GXFB.substr(0, 80));
            return 1;
        }
    }
    std::vector<int32_t> IVECTOR;
    gxf_decompress_vector(S.gxf_file.GXF_GTYPE, NCBUFF, CBUFF, npts, IVECTOR);
    // Reverses the coding: with scale 0.5 and offset 10, code 8 gives 14. Missing codes bypass the
    // formula, which would make an ordinary number of them.
    for (std::size_t i = 0; i < IVECTOR.size(); ++i)
        FZVECTOR[i] = IVECTOR[i] == kMissingCode ? kMissing : static_cast<float>(IVECTOR[i]) * S.gxf_file.GXF_TSCALE + S.gxf_file.GXF_TOFFSET;
    return 0;
}

}  // namespace

// Call it after gxf_get_header on the same lines, once for each stored row; it gives the next row,
// in stored order. Status 1 is an unreadable line and 2 an early end of the file.
void gxf_get_vector(sections::store& S, lines& L, std::vector<float>& FZVECTOR, int32_t& status) { status = read_row(S, L, FZVECTOR); }

namespace {

// The file's lines and its header; false (nx = ny = 0) when either fails.
bool open_header(sections::store& S, const std::string& sFile, std::string_view sWhat, lines& L, float& dx, float& dy, float& x0,
                 float& y0, int32_t& nx, int32_t& ny, int32_t& status) {
    // Set before anything can fail, so the caller gets defined values even without a file.
    dx = dy = 1.0f, x0 = y0 = 0.0f, nx = ny = 0, status = 0;
    if (!load(sFile, L)) {
        one_line("ERROR: Could not find " + sFile);
        status = 1;
        return false;
    }
    log_file::logtext(sWhat);
    log_file::logtext(sFile);
    // On success the cursor is left on the first data line, where gxf_get_grid goes on.
    gxf_get_header(S, L, dx, dy, x0, y0, nx, ny, status);
    if (status != 0) nx = ny = 0;
    return status == 0;
}

}  // namespace

// Reads no cells, but still loads the complete file and replaces S.gxf_file. On failure nx and ny
// are 0.
void gxf_get_grid_size(sections::store& S, std::string_view SGRDFILE, float& dx, float& dy, float& x0, float& y0, int32_t& nx,
                       int32_t& ny, int32_t& status) {
    const std::string sFile(str_util::trim_right(SGRDFILE));
    lines L;
    open_header(S, sFile, "Reading grid size from file", L, dx, dy, x0, y0, nx, ny, status);
}

// Places the stored rows in FZGRD for any sense. Grid rows lie mx cells apart, not nx, and cells
// outside the file's grid stay missing.
void gxf_get_grid(sections::store& S, std::string_view SGRDFILE, float& dx, float& dy, float& x0, float& y0, int32_t& nx, int32_t& ny,
                  std::span<float> FZGRD, int32_t mx, int32_t my, int32_t& status) {
    std::fill(FZGRD.begin(), FZGRD.end(), kMissing);
    const std::string sFile(str_util::trim_right(SGRDFILE));
    lines L;
    if (!open_header(S, sFile, "Reading data from GXF grid file", L, dx, dy, x0, y0, nx, ny, status)) return;
    // The last test checks the array itself, since put steps by mx. On this error nx and ny keep
    // the file's size.
    if (nx > mx || ny > my ||
        static_cast<std::size_t>(mx) * static_cast<std::size_t>(my) > FZGRD.size()) {
        log_file::sError[0] = "GXF_Get_Header.ERROR: grid too large for program grid array";
        log_file::sError[1] = "NXG=" + fmt("(I0)", {nx}) + " > " + fmt("(I0)", {mx}) + " or NYG=" + fmt("(I0)", {ny}) +
                              " > " + fmt("(I0)", {my});
        log_file::logerr(2);
        status = 1;
        return;
    }
    // Must stay the same as the test in gxf_get_header, which has already swapped nx and ny by it.
    const bool flip = S.gxf_file.GXF_SENSE == -3 || S.gxf_file.GXF_SENSE == -1 || S.gxf_file.GXF_SENSE == 2 || S.gxf_file.GXF_SENSE == 4;
    // Near the dummy by ten of its 4-byte spacings: missing.
    const float ad = std::fabs(S.gxf_file.GXF_DUMMY);
    // Scaling and text conversion can shift a dummy slightly, so an exact comparison would miss
    // it. At 1000000 the spacing is 0.0625 and the tolerance 0.625; the smallest normal number
    // takes over when the dummy is 0.
    const float tol = 10.0f * std::max(std::nextafter(ad, std::numeric_limits<float>::infinity()) - ad,
                                       std::numeric_limits<float>::min());
    // ix and jy count from 1: with mx = 100, ix = 3 and jy = 2 give element 102.
    auto put = [&](int32_t ix, int32_t jy, float v) {
        FZGRD[static_cast<std::size_t>(jy - 1) * static_cast<std::size_t>(mx) + static_cast<std::size_t>(ix - 1)] =
            std::fabs(v - S.gxf_file.GXF_DUMMY) > tol ? v : kMissing;
    };
    std::vector<float> FZVECTOR;
    // Positions carried from row to row. Only one of them moves: JY when a stored row fills a grid
    // row, IX when it fills a column.
    int32_t IX = S.gxf_file.IXBEG, JY = S.gxf_file.JYBEG;
    for (int32_t r = 0; r < S.gxf_file.GXF_ROWS; ++r) {
        gxf_get_vector(S, L, FZVECTOR, status);
        // The size is set to zero to mark the failure, but cells already placed stay in FZGRD. The
        // closing log line is still written, with 0 by 0.
        if (status != 0) {
            log_file::logtext("Aborting " + sFile + " input due to error.");
            nx = ny = 0;
            break;
        }
        if (!flip) {
            int32_t ix = S.gxf_file.IXBEG;
            for (float v : FZVECTOR) put(ix, JY, v), ix += S.gxf_file.IXSTEP;
            JY += S.gxf_file.JYSTEP;
        } else {
            // The swapped case: one stored row runs along y in column IX.
            int32_t jy = S.gxf_file.JYBEG;
            for (float v : FZVECTOR) put(IX, jy, v), jy += S.gxf_file.JYSTEP;
            IX += S.gxf_file.IXSTEP;
        }
    }
    const auto c = static_cast<std::size_t>(file_util::index_fname(sFile));
    log_file::logtext(fmt("(I0,'by ',I0,' grid input from ',A)", {nx, ny, sFile.substr(c - 1)}));
}

}  // namespace gxf_file
