// Geosoft export files of the section: the binary grids (4-byte reals, or
// 2-byte integers with a base and a multiplier), 512-byte header first,
// little-endian whatever the machine.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include "sections/store_fwd.h"

namespace gs_plot {

// Writes FZG (nx by ny, column index fastest, row 1 first). itrn 1 or 2
// limits the values to +-32; valid cells are clamped in place. status 0
// written; 1 an empty grid (nothing written); 2 the file could not be written.
void gs_put_grdr4(sections::store& S, std::string_view sFile, int32_t itrn, float rotation, float scale, float dx, float dy, float x0,
                  float y0, int32_t nx, int32_t ny, std::span<float> FZG, int32_t& status);
void gs_put_grdi2(sections::store& S, std::string_view sFile, int32_t itrn, float rotation, float scale, float dx, float dy, float x0,
                  float y0, int32_t nx, int32_t ny, std::span<float> FZG, int32_t& status);
// Their two parts: the 512-byte header (y origin and spacing already
// scaled) into out, then the rows appended to it.
void gs_put_grdr4_header(float rotation, float x0, float y0, float dx, float dy, int32_t nx, int32_t ny,
                         int32_t count, float mean, float vmin, float vmax, std::string& out);
void gs_put_grdi2_header(float rotation, float x0, float y0, float dx, float dy, int32_t nx, int32_t ny,
                         int32_t count, float mean, float vmin, float vmax, float base, float mult,
                         std::string& out);
void gs_put_grdr4_values(int32_t nx, int32_t ny, std::span<const float> FZG, std::string& out);
void gs_put_grdi2_values(int32_t nx, int32_t ny, std::span<const float> FZG, float base, float mult,
                         std::string& out);

}  // namespace gs_plot

namespace gs_plot {

// Map description file {folder}{name}: page size, margins, scale, ground
// units and the lower-left corner. status 0 written, 2 not written (reported).
void gs_write_mdf(sections::store& S, std::string_view sFolder, std::string_view sName, int32_t& status);

}  // namespace gs_plot

namespace gs_plot {

// XYZ tables {folder}{name}d.xyz (one point per pixel inside the plot) and
// {folder}{name}s.xyz (elevation ticks at both edges, station posts on top).
// Elevations are taken as they stand (the export exaggerates them first).
// status 0 written, 2 not written (reported; no file left behind).
void gs_write_data_xyz(sections::store& S, std::string_view sFolder, std::string_view sName, int32_t& status);
void gs_write_stn_xyz(sections::store& S, std::string_view sFolder, std::string_view sName, int32_t& status);
// Clipping polygon {folder}{name}.ply: the plot window below the ground
// surface (raised by a small margin), closed. No export writes it.
void gs_write_clip(sections::store& S, std::string_view sFolder, std::string_view sName, int32_t& status);
// GX control file beside the model file (its extension replaced by ".con"):
// the export's grid and base-map names and the grid's reference point.
void gs_pantero_cfg(sections::store& S, std::string_view SMODFILE, std::string_view sLetter, int32_t& status);

}  // namespace gs_plot

namespace gs_plot {

// Zone levels (value units) for a colour scale in log10 (itrn 1), asinh10
// (itrn 2) or plain values; at most FZCL.size() are stored, nzcl may say more.
void gs_set_zcl(int32_t itrn, float finc, float fcmin, float fcmax, float fdmin, float fdmax, float fmean,
                float fmad, int32_t& nzcl, std::span<float> FZCL, int32_t& status);
// Zone files (level, cyan, magenta, yellow) and contour control files.
// status 0 written, 2 not written (reported; no file left behind).
void gs_write_zon(sections::store& S, std::string_view sFile, int32_t itrn, bool brev, bool babs, bool bclip, float fcmin, float fcmax,
                  int32_t nzcl, std::span<const float> FZCL, int32_t& status);
// finc below 0.001 is raised to it, in the caller's variable too.
void gs_write_logzon(sections::store& S, std::string_view sFile, bool brev, bool babs, bool bclip, float fcmin, float fcmax, float& finc,
                     float fdmin, float fdmax, int32_t& status);
void gs_write_zcn(sections::store& S, std::string_view sFile, std::string_view sDir, std::string_view sMdf, int32_t nzcl,
                  std::span<const float> FZCL, int32_t itrn, int32_t ilabel, int32_t ndec, int32_t& status);
void gs_write_logzcn(sections::store& S, std::string_view sFile, std::string_view sDir, std::string_view sMdf, float finc, int32_t itrn,
                     int32_t ilabel, int32_t ndec, int32_t& status);

}  // namespace gs_plot

namespace gs_plot {

// The whole Geosoft set of the gridded section beside the model file SMODFILE.
// status 0 written; 1 nothing to export, a uniform contour variable or a
// file name a control file cannot hold (nothing written); otherwise the first
// failed file's status (the other files are still written).
void gs_export(sections::store& S, std::string_view SMODFILE, int32_t& status);
// MAPPLOT base-map control file {sMapDir}{sBase}.con; the files it names lie
// in sScriptDir (the folder as the outside package's scripts write it; the
// export gives none, so that they are named beside the control file).
void gs_mapplot_con(sections::store& S, std::string_view sMapDir, std::string_view sScriptDir, std::string_view sBase,
                    std::string_view sMdf, int32_t& status);
// Oasis montaj script {sDir}{sStem}.gs drawing the section from the export's
// files. No command writes it.
void gs_write_script(sections::store& S, std::string_view SDIRNAME, std::string_view sStem, int32_t& status);
// A text put between double quotes in a control file: each double quote
// becomes an apostrophe and each control character a blank, so that no text
// can end the string or start a line of its own.
std::string gs_safe_text(std::string_view s);

// Writes a finished text file whole; on failure the two-line box (sWhat and
// the path) and status 2, with no file left behind.
int32_t gs_put_text(sections::store& S, const std::string& sPath, std::string_view sContent, const char* sWhat);

}  // namespace gs_plot
