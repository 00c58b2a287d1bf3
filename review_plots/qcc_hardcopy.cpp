// Hardcopies of the review picture: printer, Windows metafile, HP-GL file.
// The picture is laid out for a page of 24 x 18 cm.

#include <algorithm>
#include <cmath>
#include <string>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "review_plots/qcc_window.h"

namespace review_plots::qcc_window {

namespace {

constexpr float W_CM = 24.0f, H_CM = 18.0f;
constexpr float PT_PER_CM = 28.34646f;
constexpr float MARGIN_CM = 1.27f;

int32_t nint(float v) { return real_util::nint_i4(v).value_or(0); }

std::string fmt(std::string_view f, std::initializer_list<fortran_format::value> v) {
    return fortran_format::write(f, v).value_or("*");
}

}  // namespace

std::string hardcopy_file_name(int32_t iPlt, int32_t iStn, std::string_view sFile) {
    if (iPlt != PLT_WMF && iPlt != PLT_HPGL) return {};
    const auto e = static_cast<std::size_t>(file_util::index_fext(sFile));
    return std::string(sFile.substr(0, std::min(e, sFile.size()))) + fmt("(I4.4)", {iStn}) +
           (iPlt == PLT_WMF ? ".wmf" : ".hpg");
}

page_fit fit_page(float fPageWidthPt, float fPageHeightPt) {
    float pw = fPageWidthPt * 2.54f / 72.0f - 2.0f * MARGIN_CM;
    float ph = fPageHeightPt * 2.54f / 72.0f - 2.0f * MARGIN_CM;
    page_fit f;
    f.scale = pw >= W_CM && ph >= H_CM ? 1.0f : std::min(pw / W_CM, ph / H_CM);
    f.width = nint(f.scale * W_CM * PT_PER_CM);
    f.height = nint(f.scale * H_CM * PT_PER_CM);
    if (H_CM / W_CM >= ph / pw) {
        f.xoffset = nint(((pw - f.scale * W_CM) * 0.5f + MARGIN_CM) * PT_PER_CM);
        f.yoffset = 28;
    } else {
        f.xoffset = 28;
        f.yoffset = nint(((ph - f.scale * H_CM) * 0.5f + MARGIN_CM) * PT_PER_CM);
    }
    return f;
}

int32_t initialize_hardcopy_plot(int32_t iPlt, std::string_view sPltFile, const log_file::report_to& say) {
    const std::string sShort(
        sPltFile.substr(std::min(static_cast<std::size_t>(file_util::index_fname(sPltFile)) - 1, sPltFile.size()))
            .substr(0, 64));
    log_file::logtext_reset();
    say({{" "}, log_file::channel::log});

    page_fit f;
    f.width = nint(W_CM * PT_PER_CM);
    f.height = nint(H_CM * PT_PER_CM);
    switch (iPlt) {
        case PLT_PRINTER: {
            say({{fmt("(2(A,F0.2),A)", {"Writing ", H_CM, " by ", W_CM, " cm plot to printer."})},
                 log_file::channel::log});
            kit::IGrHardcopySelect(1, 10);
            kit::IGrHardcopyOptions(5, 1);
            kit::WHardcopyOptions(2);
            if (kit::WInfoDialog(kit::ExitButtonCommon) == 0) {
                say({{"Printer plot cancelled: nothing printed."}, log_file::channel::log});
                return 1;
            }
            const float pw_pt = static_cast<float>(kit::printer_page(kit::PrinterPaperWidth));
            const float ph_pt = static_cast<float>(kit::printer_page(kit::PrinterPaperHeight));
            const float pw = pw_pt * 2.54f / 72.0f, ph = ph_pt * 2.54f / 72.0f;
            say({{fmt("(4(A,F6.0),A)",
                      {"Using ", ph, " by ", pw, " cm paper = ", ph / 2.54f, " by ", pw / 2.54f, " inches."})},
                 log_file::channel::log});
            f = fit_page(pw_pt, ph_pt);
            if (f.scale < 1.0f)
                say({{fmt("(A,F0.2,A)",
                          {"Scaling plot by ", 100.0f * f.scale, "% to fit on paper (with 1.27 cm margins)."})},
                     log_file::channel::log});
            break;
        }
        case PLT_WMF:
            say({{fmt("(2(A,F6.2),A)", {"Saving ", H_CM, " by", W_CM, " cm plot in file "}) + sShort},
                 log_file::channel::log});
            say({{"This may take awhile."}, log_file::channel::log});
            kit::IGrHardcopySelect(1, 11);
            kit::IGrHardcopyOptions(5, 1);
            break;
        case PLT_HPGL:
            say({{fmt("(2(A,F0.2),A)", {"Saving ", H_CM, " by ", W_CM, " cm plot in file "}) + sShort},
                 log_file::channel::log});
            say({{"This may take awhile."}, log_file::channel::log});
            kit::IGrHardcopySelect(1, 1);
            kit::IGrHardcopyOptions(5, 1);
            break;
        default:
            say({{fmt("(A,I0,A)", {"ERROR: Selected plot hardcopy driver iPlt=", iPlt, " not implemented."})}});
            return 1;
    }
    log_file::inqwinterror();
    kit::IGrHardcopyOptions(1, f.width);
    kit::IGrHardcopyOptions(2, f.height);
    kit::IGrHardcopyOptions(3, f.xoffset);
    kit::IGrHardcopyOptions(4, f.yoffset);
    kit::IGrHardcopyOptions(6, 0);
    kit::IGrHardcopyOptions(9, 8);
    log_file::inqwinterror();
    kit::IGrHardcopy(str_util::trim_right(sPltFile));
    log_file::inqwinterror();
    return 0;
}

int32_t qcc_plot_hardcopy(const ivx_data::control_file& cf, const data& win, int32_t iPlt, int32_t iStn, std::string_view sFile, std::string_view sDate,
                          std::string_view sTime, const log_file::report_to& say) {
    if (iPlt != PLT_PRINTER && iPlt != PLT_WMF && iPlt != PLT_HPGL)
        say({{fmt("(A,I0,A)", {"ERROR: iPlt=", iPlt, " not implemented in QCC_Plot_Hardcopy"})}});
    const int32_t iError = initialize_hardcopy_plot(iPlt, hardcopy_file_name(iPlt, iStn, sFile), say);
    if (iError != 0) return iError;
    qcc_plot_show(cf, win, iStn, sFile, sDate, sTime);
    log_file::inqwinterror();
    kit::IGrHardcopy("S");
    log_file::inqwinterror();
    return 0;
}

}  // namespace review_plots::qcc_window
