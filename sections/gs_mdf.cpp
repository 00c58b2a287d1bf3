// The map description file of a Geosoft export: two fixed-format lines.
#include "common/common_tables.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "sections/gs_plot.h"
#include "sections/plt_data.h"
#include "sections/section_util.h"

namespace gs_plot {

void gs_write_mdf(std::string_view sFolder, std::string_view sName, int32_t& status) {
    using namespace plt_limits;
    status = 0;
    const std::string name(str_util::trim_right(sName));
    log_file::logtext("Creating Geosoft *.mdf file " + name);
    const float xcm = FXMARGINL + FXSECTION + FXMARGINR + 0.1f;
    const float ycm = FYMARGINB + FYSECTION + FYMARGINT + 0.1f;
    const float ufactor = 1.0f / common_tables::FLENGTHUNIT[ILENGTHUNIT == 2 ? 1 : 0];
    const auto l1 = fortran_format::write("(2F7.2,4F6.2,A)", {xcm, ycm, FYMARGINB, FXMARGINR, FYMARGINT, FXMARGINL,
                                                               " / xcm, ycm, yl_margin, xu_margin, yu_margin, xl_margin"});
    const auto l2 = fortran_format::write("(ES12.5E1,F8.5,2F12.2,F8.2,A)",
                                          {FXSCALE, ufactor, FHLEFT, FELVMIN, 0.0f,
                                           " / scale, ufactor, xmin, ymin, rotation"});
    const std::string path = std::string(str_util::trim_right(sFolder)) + name;
    if (sections::put_export_file(path, l1.value_or("") + "\r\n" + l2.value_or("") + "\r\n", "ERROR in opening") != 0)
        status = 2;
}

}  // namespace gs_plot
