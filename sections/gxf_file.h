// Grid exchange files (GXF, the published text format of grids): the writer
// of the section grid, always compressed with four characters per value, and
// the reader of plain and compressed grids in any of the eight senses. Both
// share the header record below, which keeps the last grid's header.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/missing_value.h"
#include "sections/store_fwd.h"

namespace gxf_file {

// The header record of the last grid written or read, and the reader's fill
// order of the rows: the gxf_file part of Pantero's store
// (S.gxf_file).
struct data {
    std::string GXF_TITLE = " ";
    int32_t GXF_POINTS = 0, GXF_ROWS = 0;
    float GXF_PTSEPARATION = 1.0f, GXF_RWSEPARATION = 1.0f, GXF_XORIGIN = 0.0f, GXF_YORIGIN = 0.0f,
          GXF_ROTATION = 0.0f;
    float GXF_ZMINIMUM = missing_value::FMISSING, GXF_ZMAXIMUM = missing_value::FMISSING;
    int32_t GXF_SENSE = 1;
    float GXF_TSCALE = 1.0f, GXF_TOFFSET = 0.0f, GXF_DUMMY = missing_value::FMISSING;
    int32_t GXF_GTYPE = 0;
    int32_t IXBEG = 1, IXEND = 1, IXSTEP = 1, JYBEG = 1, JYEND = 1, JYSTEP = 1;
    bool BREPEATOPEN = false;
};

inline constexpr int32_t kMissingCode = -2147483647;

// Writes FZGRD (nx by ny, column index fastest, row 1 at the bottom) as a
// type-4 grid; valid cells are clamped into the coding range in place.
// itrn 1 or 2: the grid holds base-10 logarithms. status 0 written; 1 an
// empty grid or an unsupported grid type; 2 the file could not be written.
void gxf_put_grid(sections::store& S, std::string_view SGRDFILE, int32_t itrn, float vfactor, float dx, float dy, float x0, float y0,
                  int32_t nx, int32_t ny, std::span<float> FZGRD, int32_t& status);
// Appends the keyword lines of the header record (set by gxf_put_grid).
void gxf_put_header(sections::store& S, std::string& out);
void gxf_put_values(sections::store& S, int32_t nx, int32_t ny, std::span<const float> FZGRD, std::string& out, int32_t& status);
// One row's codes as tokens of four characters (repeats of four or more).
void gxf_compress_vector4(sections::store& S, std::span<const float> FZVECTOR, int32_t& NC, std::vector<std::string>& CBUFF4);
void gxf_compress_value4(std::string& SVALUE, int32_t code);

// The header of a file: geometry of the grid it holds.
void gxf_get_grid_size(sections::store& S, std::string_view SGRDFILE, float& dx, float& dy, float& x0, float& y0, int32_t& nx,
                       int32_t& ny, int32_t& status);
// The whole grid into FZGRD (mx by my, column index fastest); status 0 read,
// 1 missing file, rejected header, too large or unreadable line, 2 an
// unreadable header value or the file ends inside the values.
void gxf_get_grid(sections::store& S, std::string_view SGRDFILE, float& dx, float& dy, float& x0, float& y0, int32_t& nx, int32_t& ny,
                  std::span<float> FZGRD, int32_t mx, int32_t my, int32_t& status);
// The code of one token of g characters.
int32_t igxf_decompress_value(int32_t g, std::string_view CBUFFK);

// A grid file opened for reading: its lines (a trailing CR dropped) and the
// next one to read.
struct gxf_lines {
    std::vector<std::string> v;
    std::size_t next = 0;
    bool get(std::string& s);
};
// Reads the keyword lines up to "#GRID", checks them and sets the outputs
// and the fill order of the rows; status 0, 1 rejected or ended early, 2 an
// unreadable value (nx = ny = 0 unless 0).
void gxf_get_header(sections::store& S, gxf_lines& L, float& dx, float& dy, float& x0, float& y0, int32_t& nx, int32_t& ny,
                    int32_t& status);
// One file row of GXF_POINTS values; status 0, 1 an unreadable line, 2 the
// end of the file.
void gxf_get_vector(sections::store& S, gxf_lines& L, std::vector<float>& FZVECTOR, int32_t& status);
// One data line's tokens of g characters appended to CBUFF; false when the
// line would overfill the row.
bool gxf_add_to_cbuff(sections::store& S, int32_t g, const std::string& GXFB, int32_t npts, int32_t& NCBUFF, int32_t& NVALUES,
                      std::vector<std::string>& CBUFF);
// A row's tokens expanded into npts codes.
void gxf_decompress_vector(int32_t g, int32_t NCBUFF, const std::vector<std::string>& CBUFF, int32_t npts,
                           std::vector<int32_t>& IVECTOR);

}  // namespace gxf_file
