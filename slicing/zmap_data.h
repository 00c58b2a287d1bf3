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

inline constexpr int32_t MSliceType = 2;
inline constexpr int32_t MZSlice = tem_limits::LUMDRA_MZSLICE;
inline constexpr int32_t NCsvVar = 8;
// The CSV reader's variables (20.110), the names its labels start as.
inline constexpr std::array<std::string_view, NCsvVar> kCsvVariable{"STATION", "LINE",     "X",        "Y",
                                                                    "Z",       "SLICE_DA", "SLICE_DA", "DATA_ERR"};

// What the readers remember for the run: the CSV reader's variable labels of
// each pass (a matched variable under the first 8 characters of its column's
// label) and whether a data file of each kind has been missed yet (the first
// is boxed, later ones only filed).
struct reader_memory {
    std::array<std::string, NCsvVar> sCountLabel, sReadLabel;
    bool bFirstMtd = true, bFirstIpd = true;
};

// The store of one run, which Lumdra builds and hands to every step; tests
// build their own.
struct store {
    // Counts in use; the capacities are the sizes of the vectors below.
    int32_t NLine = 0, NStn = 0, NPM = 0;
    std::vector<line_record> hLine;
    std::vector<stn_record> hStn;
    std::vector<float> fDHM;
    // Pixel arrays: elevation (fZPix, the store's second fZM), depth below
    // the column's first pixel, resistivity (ohm-m while reading, log10
    // after) and IP.
    std::vector<float> fZPix, fDM, fRM, fPM;

    // Data ranges.
    float fXMmin = 1.0E32f, fXMmax = kMissing, fYMmin = 1.0E32f, fYMmax = kMissing;
    float fZMmin = 1.0E32f, fZMmax = kMissing, fZDmin = 1.0E32f, fZDmax = kMissing;

    // Slice and volume settings.
    int32_t iSliceType = 1;
    float fZDSlice = 0, fZMSlice = 0;
    bool bZExtrapolate = true;
    int32_t NZSlice = 1;
    float fZDVmin = 0, fZDVmax = 0, fZMVmin = 0, fZMVmax = 0, fZDVinc = 1;
    std::string sRMLabel = "Res_Data", sPMLabel = "IP_Data", sSkipLabel = "Data_Error";
    float fSkipMin = 1.5f, fSkipMax = 2.5f;

    reader_memory memory;
    // Whether the current file has already been refused an append, and
    // which file that was.
    bool bOverflow = false;
    std::string sOverflow;

    store();

    int32_t MLine() const { return static_cast<int32_t>(hLine.size()); }
    int32_t MStn() const { return static_cast<int32_t>(hStn.size()); }
    int32_t MPM() const { return static_cast<int32_t>(fZPix.size()); }

    line_record& line(int32_t i) { return hLine[static_cast<std::size_t>(i - 1)]; }
    stn_record& stn(int32_t i) { return hStn[static_cast<std::size_t>(i - 1)]; }
    float& zpix(int32_t p) { return fZPix[static_cast<std::size_t>(p - 1)]; }
    float& dpix(int32_t p) { return fDM[static_cast<std::size_t>(p - 1)]; }
    float& rpix(int32_t p) { return fRM[static_cast<std::size_t>(p - 1)]; }
    float& ppix(int32_t p) { return fPM[static_cast<std::size_t>(p - 1)]; }

    void zmap_initialize_count();
    // Sizes and initialises the store for NLine, NStn, NPM; iError 1 when a
    // count is below 1, or when the memory cannot be had (reported; the
    // store is then empty).
    void zmap_allocate(int32_t& iError);
    void zmap_data_range(int32_t& iError);

    // Appending in a read pass. Each refuses to write past the capacity the
    // count pass reserved: the first refusal of a file is reported ("File
    // changed between passes", by the reading), and the reader stops
    // reading that file.
    bool append_line(std::string_view sName, std::string_view sFileName);
    bool append_station(float fSS, float fXX, float fYY, float fZZ, std::string_view sFileName);
    bool append_pixel(float fZZ, float fRR, float fPP, std::string_view sFileName);

private:
    void reset_ranges();
    bool overflow(std::string_view sFileName);
};

// Extension table of the reading dispatch.
inline constexpr std::array<std::string_view, 5> CDataTypeExt{".M1D", ".MOD", ".MTM", ".IPM", ".CSV"};

// Position (1..5) of the file's extension in CDataTypeExt, 0 when none: the
// extension is what follows the last "." of the name without its folder,
// upper-cased, its first 8 characters holding one of the table's entries.
int32_t data_type_of(std::string_view sPath);


}  // namespace slicing::zmap_data

namespace slicing {

// Reads the listed model files into the store (count pass, allocation, read
// pass, depths and logarithms, ranges, default volume). iError 0, or 1 for an
// empty list, an unknown extension, no data or fewer than two columns. Each
// file's problems come in one box (file_report) that says what became of it;
// a reading that gives no model leaves the store as it was. True when the
// store holds the model of these files.
bool zmap_data_read(zmap_data::store& Z, int32_t NFileList, const std::vector<std::string>& sFileList, int32_t& iError);

}  // namespace slicing
