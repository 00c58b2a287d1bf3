// The map description file of a Geosoft export: two fixed-format lines.
#include "common/common_tables.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "sections/gs_plot.h"
#include "sections/plt_data.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace gs_plot {

// Formats the page and ground settings as two lines, each ending in a slash and the names of its
// fields, and hands them to put_export_file as one text with CR LF line ends. A line that cannot
// be formatted goes out empty; status turns 2 only when the write fails.
void gs_write_mdf(sections::store& S, std::string_view sFolder, std::string_view sName, int32_t& status) {
    auto& plt_limits = S.plt_limits;
    status = 0;
    const std::string name(str_util::trim_right(sName));
    sections::export_log(S, "Creating Geosoft *.mdf file ", std::string(str_util::trim_right(sFolder)) + name, {},
                         sections::export_path::name);
    // The extra 0.1 makes the page a little larger than margins and section together: 2 + 20 + 3
    // gives 25.1.
    const float xcm = plt_limits.FXMARGINL + plt_limits.FXSECTION + plt_limits.FXMARGINR + 0.1f;
    const float ycm = plt_limits.FYMARGINB + plt_limits.FYSECTION + plt_limits.FYMARGINT + 0.1f;
    // The reciprocal of the table's factor: 0.3048 would give 3.28084.
    const float ufactor = 1.0f / common_tables::FLENGTHUNIT[plt_limits.ILENGTHUNIT == 2 ? 1 : 0];
    // The margins go bottom, right, top, left, in the order named after the slash.
    const auto l1 = fortran_format::write("(2F7.2,4F6.2,A)", {xcm, ycm, plt_limits.FYMARGINB, plt_limits.FXMARGINR, plt_limits.FYMARGINT, plt_limits.FXMARGINL,
                                                               " / xcm, ycm, yl_margin, xu_margin, yu_margin, xl_margin"});
    const auto l2 = fortran_format::write("(ES12.5E1,F8.5,2F12.2,F8.2,A)",
                                          {plt_limits.FXSCALE, ufactor, plt_limits.FHLEFT, plt_limits.FELVMIN, 0.0f,
                                           " / scale, ufactor, xmin, ymin, rotation"});
    const std::string path = std::string(str_util::trim_right(sFolder)) + name;
    if (sections::put_export_file(S, path, l1.value_or("") + "\r\n" + l2.value_or("") + "\r\n", "ERROR in opening") != 0)
        status = 2;
}

}  // namespace gs_plot
