// Pantero's export kinds, each described once: the code the run and the
// settings file hold, the PLOT word that asks for it (command line and the
// settings record PlotExport), the word the settings writer writes, its menu
// command, the name its status line gives it, and the folder of its own its
// files go to where they would replace another kind's file. The command
// line, the menu, the settings reader and writer and the status line all
// read this table, so a kind added here has one code everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sections::export_kinds {

struct kind {
    int32_t code;                 // S.run_options.IEXPORT
    std::string_view word;        // PLOT=word, PlotExport = word (upper case); empty: menu only
    std::string_view settings;    // as the settings writer writes it; empty: not written
    int32_t menu;                 // menu command
    std::string_view menu_text, menu_help;
    std::string_view status;      // "<status> export: ..."
    std::string_view folder;      // a folder of its own beside the model
};

inline constexpr int32_t kPrinter = 1, kWmf = 2, kPng = 3, kSurfer = 4, kGeosoft = 5, kCsv = 6, kSegy = 7;

// In menu order; a PLOT word is looked for in this order too.
inline constexpr std::array<kind, 7> kKinds{{
    {kPrinter, "PRINTER", "Printer", 40011, "Printer", "Print through the desktop's print dialog", "Printer", ""},
    {kCsv, "", "", 40005, "CSV File", "Comma-separated-value tabular spreadsheet format file.", "CSV", ""},
    {kWmf, "WMF", "WMF", 40012, "WMF File", "Windows metafile", "WMF", ""},
    {kPng, "PNG", "PNG", 40004, "PNG File", "Portable Network Graphics raster image", "PNG", ""},
    {kSurfer, "SURFER", "Surfer", 40003, "Surfer Script", "Script and data files for Surfer.", "Surfer", "surfer"},
    {kGeosoft, "GEOSOFT", "GeoSoft", 40001, "Geosoft Files", "Oasis montaj plot control and data files.", "Geosoft",
     "geosoft"},
    {kSegy, "", "", 40018, "SEGY File", "SEGY seismic data format file", "SEG-Y", ""},
}};

// The kind of a code, a menu command, or the first whose PLOT word the
// text holds; nullptr for none.
const kind* of_code(int32_t code);
const kind* of_menu(int32_t menu);
const kind* of_word(std::string_view sUpper);
// "PRINTER, WMF, PNG, SURFER and GEOSOFT": the PLOT words.
std::string words();

// The code of the export kind whose file sPath is, told by its content
// where two kinds write files of one name (a Surfer grid and a Geosoft grid
// are both <name>.grd); 0 when no kind is known to have written it (no
// such file, or one no export writes under that name).
int32_t written_by(const std::string& sPath);

}  // namespace sections::export_kinds
