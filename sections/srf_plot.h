// Export of the current section for the Surfer mapping package: a binary
// grid, a contour-level file, posting and station tables, a blanking
// polygon and the script that builds the plot from them, all in the model
// file's folder under one stem ("line7R" for the resistivity of line7.m1d,
// "line7P" for its IP). Every file is written
// through a temporary file and rename; a writer that cannot write its file
// reports it in an "ERROR" box and returns a non-zero status.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include "sections/store_fwd.h"

namespace srf_plot {

// The srf_plot part of Pantero's store (S.srf_plot).
struct data {
    // The next export is the run's first (the longer pause).
    bool bFirstExport = true;
};

// The driver: stem and folder from SMODFILE, the writers in their fixed
// order, the closing log lines and pause. status 1 when there is no section
// to export, when the section is uniform, or when a writer failed.
void srf_export(sections::store& S, std::string_view SMODFILE, int32_t& status);

// Posting table {stem}.csv: one row per pixel inside the plot window.
void srf_write_csv(sections::store& S, std::string_view sFolder, std::string_view sStem, int32_t& status);
// Station table {stem}.txt: the posts inside the window, one row each.
void srf_write_txt(sections::store& S, std::string_view sFolder, std::string_view sStem, int32_t& status);
// The number of rows srf_write_txt writes (the script posts no stations
// when there are none).
int32_t srf_station_posts(sections::store& S);
// Binary grid beside the model file: {model without extension}R.grd or P.grd.
void srf_write_grd(sections::store& S, std::string_view SMODFILE, int32_t& status);
// The "DSBB" grid of the section grid (10^v cells for resistivity); 0 when
// written, 2 when the file could not be written (reported).
int32_t srf_grd_put(sections::store& S, std::string_view SGRDFILE, bool resistivity);
// The bytes srf_grd_put writes.
std::string srf_grd_bytes(sections::store& S, bool resistivity);
// The scripter's BASIC script {stem}.bas that builds the plot from the files
// above and saves it as {stem}.srf; NSDec is the station labels' decimals.
// The script names the files by its own folder (the scripter's MacroDir),
// so the set works wherever the folder is copied to. The line title's
// non-blank entries are moved to its front.
void srf_write_bas8(sections::store& S, std::string_view sFolder, std::string_view sStem, int32_t NSDec, int32_t& status);
// The text srf_write_bas8 writes.
std::string srf_bas8_text(sections::store& S, std::string_view sStem, int32_t NSDec);
// A text between double quotes in the script: trailing blanks dropped, each
// double quote doubled, line breaks and other control bytes made blanks, so
// that no inserted text can end its string or start a statement.
std::string bas_quote(std::string_view sText);
// Blanking polygon {stem}.bln.
void srf_write_bln(sections::store& S, std::string_view sFolder, std::string_view sStem, int32_t& status);
// Contour-level file {stem}.lvl.
void srf_write_lvl(sections::store& S, std::string_view sFolder, std::string_view sStem, int32_t& status);

}  // namespace srf_plot
