// Lumdra's model readers. Each file kind has a count routine (count pass:
// adds the file's lines, columns and pixels to the store's counts) and a read
// routine (read pass: appends them); both apply the same reading rules except
// where a step belongs to the read pass only. iError as each kind describes;
// the reading dispatch does not examine it. The problems a file shows go to
// report, the reading's (Lumdra's one box per file).
#pragma once

#include <cstdint>
#include <string_view>

#include "common/log_file.h"
#include "slicing/zmap_data.h"

namespace slicing {

// Layered models (.m1d, .mod).
void m1d_count(zmap_data::store& Z, std::string_view sM1DFile, int32_t& iError,
               const log_file::report_to& report = log_file::shown);
void m1d_read(zmap_data::store& Z, std::string_view sM1DFile, int32_t& iError,
               const log_file::report_to& report = log_file::shown);

// Resistivity and IP sections (.ipm) trimmed to the coverage of their .ipd.
void ipm_count(zmap_data::store& Z, std::string_view sIPMFile, int32_t& iError,
               const log_file::report_to& report = log_file::shown);
void ipm_read(zmap_data::store& Z, std::string_view sIPMFile, int32_t& iError,
               const log_file::report_to& report = log_file::shown);

// 2-D model grids (.mtm) with their VINDO header, trimmed to their .mtd.
void mtm_count(zmap_data::store& Z, std::string_view sMtmFile, int32_t& iError,
               const log_file::report_to& report = log_file::shown);
void mtm_read(zmap_data::store& Z, std::string_view sMtmFile, int32_t& iError,
               const log_file::report_to& report = log_file::shown);

// CSV model tables.
void csv_count(zmap_data::store& Z, std::string_view sCsvFile, int32_t& iError,
               const log_file::report_to& report = log_file::shown);
void csv_read(zmap_data::store& Z, std::string_view sCsvFile, int32_t& iError,
               const log_file::report_to& report = log_file::shown);

// Station range of a data file: smallest and largest station (.mtd), widened
// at both ends by 0.75 dipole (.ipd, STNPERDIPOLE= in a comment line). A
// missing file gives -1.0E32 .. 1.0E32 and iError 1 (an error box the first
// time in the run, the error file only afterwards: the store's memory).
void mtd_read_stnrange(zmap_data::store& Z, std::string_view sMtdFile, float& fStnDataBeg, float& fStnDataEnd, int32_t& iError,
                       const log_file::report_to& report = log_file::shown);
void ipd_read_stnrange(zmap_data::store& Z, std::string_view sIPDFile, float& fStnDataBeg, float& fStnDataEnd, int32_t& iError,
                       const log_file::report_to& report = log_file::shown);

// Puts the node columns of lines iLineBeg..iLineEnd in increasing station
// order, however the file listed them, so that each cell lies between
// neighbours on the line; a station given twice in a line keeps its first
// column, the other is left out and named (through report, sFileName the
// file's name).
void order_node_columns(zmap_data::store& Z, int32_t iLineBeg, int32_t iLineEnd, std::string_view sFileName,
                        const log_file::report_to& report);

// Moves the columns of lines iLineBeg..iLineEnd from grid nodes to cell
// midpoints. iError 1 (nothing changed) for a line range outside the store.
void shift_pixel_xyz(zmap_data::store& Z, int32_t iLineBeg, int32_t iLineEnd, int32_t& iError);


}  // namespace slicing

// The VINDO namelist header of .mtm files: the group's one item table and
// reader are the section program's (sections::mtm_file); Lumdra reads
// LineName and StnPerDipole from it.
namespace slicing::mvx_namelist {

void vindo_namelist_initialize();
void vindo_namelist_get(std::string_view sMtmFile, int32_t& IERR, const log_file::report_to& report = log_file::shown);
std::string_view LineName();
float StnPerDipole();

}  // namespace slicing::mvx_namelist
