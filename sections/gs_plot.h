// Geosoft export files of the section: the binary grids (4-byte reals, or
// 2-byte integers with a base and a multiplier), 512-byte header first,
// little-endian whatever the machine.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gs_plot {

// Writes FZG (nx by ny, column index fastest, row 1 first). itrn 1 or 2
// limits the values to +-32; valid cells are clamped in place. status 0
// written; 1 an empty grid (nothing written); 2 the file could not be written.
void gs_put_grdr4(std::string_view sFile, int32_t itrn, float rotation, float scale, float dx, float dy, float x0,
                  float y0, int32_t nx, int32_t ny, std::span<float> FZG, int32_t& status);
void gs_put_grdi2(std::string_view sFile, int32_t itrn, float rotation, float scale, float dx, float dy, float x0,
                  float y0, int32_t nx, int32_t ny, std::span<float> FZG, int32_t& status);

}  // namespace gs_plot

namespace gs_plot {

// Map description file {folder}{name}: page size, margins, scale, ground
// units and the lower-left corner. status 0 written, 2 not written (reported).
void gs_write_mdf(std::string_view sFolder, std::string_view sName, int32_t& status);

}  // namespace gs_plot

namespace gs_plot {

// XYZ tables {folder}{name}d.xyz (one point per pixel inside the plot) and
// {folder}{name}s.xyz (elevation ticks at both edges, station posts on top).
// Elevations are taken as they stand (the export exaggerates them first).
// status 0 written, 2 not written (reported; no file left behind).
void gs_write_data_xyz(std::string_view sFolder, std::string_view sName, int32_t& status);
void gs_write_stn_xyz(std::string_view sFolder, std::string_view sName, int32_t& status);
// Clipping polygon {folder}{name}.ply: the plot window below the ground
// surface (raised by a small margin), closed. No export writes it.
void gs_write_clip(std::string_view sFolder, std::string_view sName, int32_t& status);
// GX control file beside the model file (its extension replaced by ".con"):
// the export's grid and base-map names and the grid's reference point.
void gs_pantero_cfg(std::string_view SMODFILE, std::string_view sLetter, int32_t& status);

}  // namespace gs_plot

namespace gs_plot {

// Zone levels (value units) for a colour scale in log10 (itrn 1), asinh10
// (itrn 2) or plain values; at most FZCL.size() are stored, nzcl may say more.
void gs_set_zcl(int32_t itrn, float finc, float fcmin, float fcmax, float fdmin, float fdmax, float fmean,
                float fmad, int32_t& nzcl, std::span<float> FZCL, int32_t& status);
// Zone files (level, cyan, magenta, yellow) and contour control files.
// status 0 written, 2 not written (reported; no file left behind).
void gs_write_zon(std::string_view sFile, int32_t itrn, bool brev, bool babs, bool bclip, float fcmin, float fcmax,
                  int32_t nzcl, std::span<const float> FZCL, int32_t& status);
// finc below 0.001 is raised to it, in the caller's variable too.
void gs_write_logzon(std::string_view sFile, bool brev, bool babs, bool bclip, float fcmin, float fcmax, float& finc,
                     float fdmin, float fdmax, int32_t& status);
void gs_write_zcn(std::string_view sFile, std::string_view sDir, std::string_view sMdf, int32_t nzcl,
                  std::span<const float> FZCL, int32_t itrn, int32_t ilabel, int32_t ndec, int32_t& status);
void gs_write_logzcn(std::string_view sFile, std::string_view sDir, std::string_view sMdf, float finc, int32_t itrn,
                     int32_t ilabel, int32_t ndec, int32_t& status);

}  // namespace gs_plot

namespace gs_plot {

// Writes a finished text file whole; on failure the two-line box (sWhat and
// the path) and status 2, with no file left behind.
int32_t gs_put_text(const std::string& sPath, std::string_view sContent, const char* sWhat);

}  // namespace gs_plot
