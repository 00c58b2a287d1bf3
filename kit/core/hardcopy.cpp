/*
 * Collects a plot on a page of its own and writes it out as PNG, WMF, HPGL or PDF. IGrHardcopy
 * opens the page with the current layout, and a second call with "S" hands it to finish, which
 * encodes it and records a summary. An open hardcopy is one whose page is present in the shared
 * state. Driver and size options must be set before opening, because the page size is fixed then;
 * driver and resolution are read again on closing.
 */
#include "kit/core/hardcopy.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <variant>

#include "kit/core/boxes.h"
#include "kit/core/error.h"
#include "kit/core/front_end.h"
#include "kit/core/pg_draw.h"
#include "kit/core/state.h"
#include "kit/render/file_out.h"
#include "kit/render/hpgl_writer.h"
#include "kit/render/pdf_writer.h"
#include "kit/render/png.h"
#include "kit/render/raster.h"
#include "kit/render/wmf_writer.h"

namespace kit {

// The default setup only asks for confirmation and leaves both paper sizes as passed in. Any
// answer but cancel counts as consent.
bool front_end::printer_setup(double&, double&) {
    box_request r;
    r.buttons = box_ok_cancel;
    r.default_button = 1;
    r.title = "Print";
    r.text = "Print the plot?";
    return message_box(r) != answer_cancel;
}

namespace {

using detail::st;

using detail::trimmed;

// Looks up an option by number; one never set gives the fallback, which lets each driver have its
// own default.
int option(int number, int fallback) {
    const auto& o = st().hardcopy.options;
    auto it = o.find(number);
    return it == o.end() ? fallback : it->second;
}

// Plot size in device units: options 1 and 2, else a 24 x 18 cm page
// (points, or pixels at 150 to the inch for PNG).
void plot_size(int& w, int& h) {
    const bool png = st().hardcopy.driver == hardcopy_device_png;
    // 24 cm is 24 / 2.54 = 9.449 inches, so 680 points at 72 to the inch or 1417 pixels at 150.
    // Width and height fall back separately.
    w = option(HardcopyWidth, png ? 1417 : 680);
    h = option(HardcopyHeight, png ? 1063 : 510);
}

// The printer's output: the name if one is given, else the title with the
// extension .pdf ("<base>.plt" gives "<base>.pdf"), else print.pdf.
std::string print_path(const std::string& name, const std::string& title) {
    if (!name.empty()) return name;
    if (title.empty()) return "print.pdf";
    return std::filesystem::path(title).replace_extension(".pdf").string();
}

// An encoder that returns nothing counts as a failure, so no empty file is written.
bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return !bytes.empty() && render::write_file(path, bytes.data(), bytes.size());
}

// Must be called with a page present, since it is dereferenced unchecked. The page is moved out
// and reset before encoding, so the hardcopy is closed even if writing fails.
void finish() {
    auto& s = st();
    auto& hc = s.hardcopy;
    const auto page = std::move(*s.hardcopy_page);
    s.hardcopy_page.reset();
    const int w = page.width, h = page.height;
    // The summary is filled before the output is written and so is there after a failure too.
    s.last_hardcopy = {{}, {}, w, h, hc.driver};
    for (const auto& it : page.list.items) {
        if (const auto* t = std::get_if<render::text_item>(&it)) s.last_hardcopy.texts.push_back(*t);
        if (const auto* r = std::get_if<render::rect_item>(&it)) s.last_hardcopy.rects.push_back(*r);
    }
    bool ok = false;
    // Cleared so that an error reported below cannot carry a reason left by some earlier call.
    errno = 0;
    switch (hc.driver) {
        case hardcopy_device_png: {
            // PNG states its resolution per metre and an inch is 0.0254 m, so 150 becomes about
            // 5906.
            const double dpi = option(HardcopyResolution, 150);
            // A strip at a time: a long section's page would not fit in memory whole.
            ok = !hc.file.empty() && render::write_png_page(hc.file, page.list, w, h, dpi / 0.0254);
            break;
        }
        case hardcopy_device_wmf:
            ok = !hc.file.empty() && write_bytes(hc.file, render::encode_wmf(page.list, w, h, option(HardcopyResolution, 72)));
            break;
        case hardcopy_device_hpgl: {
            const std::string text = render::encode_hpgl(page.list, w, h, option(HardcopyResolution, 72), hc.title);
            ok = !hc.file.empty() && render::write_file(hc.file, text.data(), text.size());
            break;
        }
        // The printer driver writes a PDF. It needs no check for an empty file name because
        // print_path supplies one.
        default: {
            render::pdf_page p;
            p.paper_width = hc.paper_width;
            p.paper_height = hc.paper_height;
            p.plot_width = w;
            p.plot_height = h;
            p.left = option(HardcopyLeft, 0);
            p.top = option(HardcopyTop, 0);
            p.title = hc.title;
            const std::string path = print_path(hc.file, hc.title);
            ok = write_bytes(path, render::encode_pdf(page.list, p));
            if (ok) current_front_end().note("print", path);
            break;
        }
    }
    // The system's reason, where the writer left one, goes with the error.
    if (!ok) set_error(err_image, errno);
}

}  // namespace

// Only item 1 with one of the four known drivers is accepted; otherwise the driver stays as it
// was.
void IGrHardcopySelect(int item, int driver) {
    if (item != 1 || (driver != hardcopy_device_hpgl && driver != hardcopy_device_png &&
                      driver != hardcopy_device_printer && driver != hardcopy_device_wmf)) {
        set_error(err_argument);
        return;
    }
    st().hardcopy.driver = driver;
}

void IGrHardCopySelect(int item, int driver) { IGrHardcopySelect(item, driver); }

void IGrHardcopyOptions(int option, int value) {
    // A size or resolution must be at least 1; the other options, such as the margins, are stored
    // unchecked.
    if ((option == HardcopyWidth || option == HardcopyHeight || option == HardcopyResolution) && value < 1) {
        set_error(err_argument);
        return;
    }
    st().hardcopy.options[option] = value;
}

void IGrHardCopyOptions(int option, int value) { IGrHardcopyOptions(option, value); }

void IGrHardcopy(std::string_view name, std::string_view title) {
    auto& s = st();
    const std::string n = trimmed(name);
    if (detail::option_letters(n) == "S") {
        // Closing when nothing is open does nothing and is no error.
        if (s.hardcopy_page) finish();
        return;
    }
    if (s.hardcopy_page) {  // one hardcopy at a time
        set_error(err_argument);
        return;
    }
    // The page takes over the screen's graphics area and units, so that a
    // layout set up before the hardcopy was opened holds on the page.
    const auto& screen = detail::current_drawable();
    detail::drawable page;
    page.area = screen.area;
    page.ux1 = screen.ux1;
    page.uy1 = screen.uy1;
    page.ux2 = screen.ux2;
    page.uy2 = screen.uy2;
    page.cx = screen.cx;
    page.cy = screen.cy;
    // The size has to be known before drawing starts, as arrows are worked out in pixels of the
    // drawable. Size options changed after this do not affect the open page.
    plot_size(page.width, page.height);
    s.hardcopy.file = n;
    s.hardcopy.title = trimmed(title);
    // From here on the hardcopy counts as open; file and title wait in the state until finish uses
    // them.
    s.hardcopy_page = std::move(page);
}

void IGrHardCopy(std::string_view name, std::string_view title) { IGrHardcopy(name, title); }

void WHardcopyOptions(int) {
    auto& hc = st().hardcopy;
    // The front end works on copies, so a cancelled setup or a size that is not positive leaves
    // the stored paper size alone.
    double w = hc.paper_width, h = hc.paper_height;
    const bool confirmed = current_front_end().printer_setup(w, h);
    if (confirmed && w > 0 && h > 0) {
        hc.paper_width = w;
        hc.paper_height = h;
    }
    // The answer reflects the confirmation only, even where the returned size was not taken over.
    st().common_answer = confirmed ? answer_ok : answer_cancel;
}

float printer_page(int item) {
    const auto& hc = st().hardcopy;
    if (item == PrinterPaperWidth) return static_cast<float>(hc.paper_width);
    if (item == PrinterPaperHeight) return static_cast<float>(hc.paper_height);
    set_error(err_argument);
    return 0;
}

void set_printer_paper(double width, double height) {
    // The negated comparisons refuse NaN too, and both sizes are checked before either is stored.
    if (!(width > 0) || !(height > 0)) {
        set_error(err_argument);
        return;
    }
    st().hardcopy.paper_width = width;
    st().hardcopy.paper_height = height;
}

bool hardcopy_open() { return st().hardcopy_page.has_value(); }

const hardcopy_summary& last_hardcopy() { return st().last_hardcopy; }

}  // namespace kit
