// Lumdra's model column store: survey lines, their station columns and the
// model points (pixels) of each column, the value ranges and the settings of
// the current slice or volume. Every reader, the slicer, the map and the CSV
// writers share it.
//
// Indexes held in the records (iStnBeg, iPntBeg, ...) are 1-based, as are the
// accessors line(i), stn(i) and the pixel accessors; 0 means none.
#pragma once

#include "common/limits.h"
#include "common/missing_value.h"
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace slicing::zmap_data {

inline constexpr float kMissing = missing_value::FMISSING;

struct line_record {
    std::string sName;  // line name (up to 32 characters)
    int32_t iStnBeg = 0;
    int32_t iStnEnd = 0;
    int32_t NStn = 0;
};

struct stn_record {
    int32_t iPntBeg = 0;
    int32_t iPntEnd = 0;
    int32_t NPnt = 0;
    float fSM = kMissing;  // station number
    float fXM = kMissing;  // easting
    float fYM = kMissing;  // northing
    float fZM = kMissing;  // elevation of the column's surface
    float fZSlice = kMissing;
    float fDSlice = kMissing;
    float fRSlice = kMissing;
    float fPSlice = kMissing;
};

// Counts in use; the capacities are the sizes of the vectors below.
extern int32_t NLine, NStn, NPM;
extern std::vector<line_record> hLine;
extern std::vector<stn_record> hStn;
extern std::vector<float> fDHM;
// Pixel arrays: elevation (fZPix, the store's second fZM), depth below the
// column's first pixel, resistivity (ohm-m while reading, log10 after) and IP.
extern std::vector<float> fZPix, fDM, fRM, fPM;

int32_t MLine();
int32_t MStn();
int32_t MPM();

inline line_record& line(int32_t i) { return hLine[static_cast<std::size_t>(i - 1)]; }
inline stn_record& stn(int32_t i) { return hStn[static_cast<std::size_t>(i - 1)]; }
inline float& zpix(int32_t p) { return fZPix[static_cast<std::size_t>(p - 1)]; }
inline float& dpix(int32_t p) { return fDM[static_cast<std::size_t>(p - 1)]; }
inline float& rpix(int32_t p) { return fRM[static_cast<std::size_t>(p - 1)]; }
inline float& ppix(int32_t p) { return fPM[static_cast<std::size_t>(p - 1)]; }

// Data ranges.
extern float fXMmin, fXMmax, fYMmin, fYMmax, fZMmin, fZMmax, fZDmin, fZDmax;

// Slice and volume settings.
inline constexpr int32_t MSliceType = 2;
inline constexpr int32_t MZSlice = tem_limits::LUMDRA_MZSLICE;
extern int32_t iSliceType;
extern float fZDSlice, fZMSlice;
extern bool bZExtrapolate;
extern int32_t NZSlice;
extern float fZDVmin, fZDVmax, fZMVmin, fZMVmax, fZDVinc;
extern std::string sRMLabel, sPMLabel, sSkipLabel;
extern float fSkipMin, fSkipMax;

// Extension table of the reading dispatch.
inline constexpr std::array<std::string_view, 5> CDataTypeExt{".M1D", ".MOD", ".MTM", ".IPM", ".CSV"};

void zmap_initialize_count();
// Sizes and initialises the store for NLine, NStn, NPM; iError 1 when a
// count is below 1, or when the memory cannot be had (reported; the store is
// then empty).
void zmap_allocate(int32_t& iError);
void zmap_data_range(int32_t& iError);

// Appending in a read pass. Each refuses to write past the capacity the
// count pass reserved: the first refusal of a file is reported ("File changed
// between passes"), and the reader stops reading that file.
bool append_line(std::string_view sName, std::string_view sFileName);
bool append_station(float fSS, float fXX, float fYY, float fZZ, std::string_view sFileName);
bool append_pixel(float fZZ, float fRR, float fPP, std::string_view sFileName);

// Position (1..5) of the file's extension in CDataTypeExt, 0 when none: the
// extension is what follows the last "." of the name without its folder,
// upper-cased, its first 8 characters holding one of the table's entries.
int32_t data_type_of(std::string_view sPath);

// Back to the state at program start (capacities 0, default settings).
void reset();

}  // namespace slicing::zmap_data

namespace slicing {

// Reads the listed model files into the store (count pass, allocation, read
// pass, depths and logarithms, ranges, default volume). iError 0, or 1 for an
// empty list, an unknown extension, no data or fewer than two columns.
void zmap_data_read(int32_t NFileList, const std::vector<std::string>& sFileList, int32_t& iError);

}  // namespace slicing
