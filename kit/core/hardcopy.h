// Hardcopy: everything drawn between IGrHardcopy(name) and IGrHardcopy("S")
// goes to a page of the selected device instead of the screen, in the same
// graphics units (IGrArea(0, 0, 1, 1) is the whole page), and is written out
// when the hardcopy is finished. kit/README.md lists the drivers and options.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/render/display_list.h"

namespace kit {

// IGrHardcopySelect(1, driver): the device.
inline constexpr int hardcopy_device_hpgl = 1;      // HP-GL/2 file
inline constexpr int hardcopy_device_png = 6;       // PNG image
inline constexpr int hardcopy_device_printer = 10;  // the printer (a PDF file)
inline constexpr int hardcopy_device_wmf = 11;      // Windows metafile

// IGrHardcopyOptions option numbers the kit acts on.
inline constexpr int HardcopyWidth = 1;       // plot width: pixels (PNG), else device units (points)
inline constexpr int HardcopyHeight = 2;      // plot height
inline constexpr int HardcopyLeft = 3;        // printer: plot's offset from the paper's left edge, points
inline constexpr int HardcopyTop = 4;         // printer: offset from the paper's top edge, points
inline constexpr int HardcopyResolution = 27; // device units per inch (PNG 150, others 72)

// Printer page inquiry items: the paper of the selected printer, points.
inline constexpr int PrinterPaperWidth = 91;
inline constexpr int PrinterPaperHeight = 92;

void IGrHardcopySelect(int item, int driver);
void IGrHardCopySelect(int item, int driver);
void IGrHardcopyOptions(int option, int value);
void IGrHardCopyOptions(int option, int value);
// With a name (blank for the printer): opens the hardcopy; "S": finishes
// it, writes the file or prints, and drawing returns to the screen.
void IGrHardcopy(std::string_view name, std::string_view title = {});
void IGrHardCopy(std::string_view name, std::string_view title = {});
// The printer set-up (argument 2); WInfoDialog(4) then gives 1 when it was
// confirmed, 0 when cancelled.
void WHardcopyOptions(int what);
// Printer page inquiry (items 91, 92), points.
float printer_page(int item);
// The paper the printer set-up starts from (front ends and tests), points.
void set_printer_paper(double width, double height);
bool hardcopy_open();
// What the last hardcopy finished holds, for a look at the page afterwards
// (a test of a whole program's export): its texts and rectangles as drawn
// (surface fractions), its size in device units and its device.
struct hardcopy_summary {
    std::vector<render::text_item> texts;
    std::vector<render::rect_item> rects;
    int width = 0, height = 0, driver = 0;
};
const hardcopy_summary& last_hardcopy();

}  // namespace kit
