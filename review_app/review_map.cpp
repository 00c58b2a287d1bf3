// Plan view of the survey: the loop outline and the receivers.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "numerics/survey_geometry.h"
#include "review_app/review_prep.h"
#include "review_plots/qcm_plot.h"
#include "review_plots/review_store.h"
#include "review_plots/txw_file.h"
#include "screen/qcc_axes.h"

namespace review_app {

namespace {

// View half-widths around the range, widened to the window's shape.
void view(float xmin, float xmax, float ymin, float ymax, float aspect, float& xc, float& yc, float& hx,
          float& hy) {
    xc = 0.5f * (xmin + xmax);
    yc = 0.5f * (ymin + ymax);
    // Three floors compete for the half-width: half the data range, 0.1, and a share of the
    // coordinates themselves. The last matters when the range is a single point with large
    // coordinates: at x = 500000 it gives 1.0E-5 * 1000000 = 10, wide enough for float coordinates
    // to tell the axis limits apart.
    hx = std::max({1.0E-5f * (xmin + xmax), 0.1f, 0.5f * (xmax - xmin)});
    hy = std::max({1.0E-5f * (ymin + ymax), 0.1f, 0.5f * (ymax - ymin)});
    // The shorter axis is stretched to the window's height-to-width ratio, so that a unit is
    // equally long both ways. The order matters, since hy is taken from the hx already widened:
    // half-ranges 100 and 50 with aspect 0.5 give hx = 105 and then hy = 1.05 * 52.5 = 55.125.
    hx = 1.05f * std::max(hy / aspect, hx);
    hy = 1.05f * std::max(aspect * hx, hy);
}

}  // namespace

// istatus is 1 when there is no transient, when the loop's corners cannot be worked out, or when
// the window is too small. In the last two cases the page has already been cleared, so the former
// picture is gone.
void tem_map_view_plot(review_plots::review_store& rs, const std::string& sStnFile, int32_t& istatus) {
    auto& tmd = rs.tmd_data;
    istatus = 0;
    log_file::inqwinterror();
    if (tmd.NTrn < 1) {
        istatus = 1;
        return;
    }
    const tmd_data::TemSurvey& sv = tmd.hTemSurvey;
    const int32_t red = screen::qcc_plot::colour_number("Red");
    kit::IGrColour("Black");
    kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
    kit::IGrUnits(0.0f, 0.0f, screen::qcc_plot::FPAGE_W, screen::qcc_plot::FPAGE_H);
    kit::IGrAreaClear();
    kit::IGrBorder();
    log_file::inqwinterror();

    // Receivers never placed hold the missing value and stay out of the range.
    float xmin = 1.0E32f, xmax = -1.0E32f, ymin = 1.0E32f, ymax = -1.0E32f;
    bool any = false;
    for (int32_t i = 0; i < tmd.NTrn; ++i) {
        const auto& p = tmd.hTrn[static_cast<std::size_t>(i)].dRxXYZ;
        if (!tmd_data::is_set(p[0]) || !tmd_data::is_set(p[1])) continue;
        any = true;
        xmin = std::min(xmin, static_cast<float>(p[0]));
        xmax = std::max(xmax, static_cast<float>(p[0]));
        ymin = std::min(ymin, static_cast<float>(p[1]));
        ymax = std::max(ymax, static_cast<float>(p[1]));
    }
    int32_t ncorner = 0, ierr = 0;
    std::array<float, 8> corner{};
    tmd_data::tmd_get_ftxxyv(sv.fTxLength, sv.fTxHPR[0], sv.iLengthUnit, ncorner, corner, ierr);
    if (ierr != 0) {
        istatus = 1;
        return;
    }
    const auto& first = tmd.hTrn[0].dRxXYZ;
    const bool first_set = tmd_data::is_set(first[0]) && tmd_data::is_set(first[1]);
    double cx = sv.dTxXYZC[0], cy = sv.dTxXYZC[1];
    switch (sv.iTemArray) {
        case 2:
            // Here the stored centre is an offset from the receiver in line coordinates, turned
            // into east and north by the line azimuth: the first component runs along the line,
            // the second to its left. With azimuth 90 and offsets (100, 10) the centre lies 100
            // east and 10 north of the first receiver. Only the first station's loop is drawn;
            // without its position the stored values are used as they are.
            if (first_set) {
                const double a = survey_geometry::radians(static_cast<double>(sv.fLineAzimuth), survey_geometry::DEG_TO_RAD_DIGITS_R8);
                cx = first[0] + (std::sin(a) * sv.dTxXYZC[0] - std::cos(a) * sv.dTxXYZC[1]);
                cy = first[1] + (std::cos(a) * sv.dTxXYZC[0] + std::sin(a) * sv.dTxXYZC[1]);
            }
            break;
        case 3:
        case 4:
        case 6:
            // For these arrays the loop is drawn centred on the first receiver, and the stored
            // centre serves only when that receiver has no position.
            if (first_set) {
                cx = first[0];
                cy = first[1];
            }
            break;
        default:
            break;
    }
    // Five points for four corners: k = 4 wraps back to corner 0 and closes the outline. The
    // corners also widen the range, which keeps it finite when no receiver has a position.
    std::array<float, 5> fx{}, fy{};
    for (std::size_t k = 0; k < 5; ++k) {
        const std::size_t c = k % 4;
        fx[k] = static_cast<float>(cx) + corner[2 * c];
        fy[k] = static_cast<float>(cy) + corner[2 * c + 1];
        xmin = std::min(xmin, fx[k]);
        xmax = std::max(xmax, fx[k]);
        ymin = std::min(ymin, fy[k]);
        ymax = std::max(ymax, fy[k]);
    }
    const auto w = static_cast<float>(kit::WInfoWindow(kit::WindowWidth));
    const auto h = static_cast<float>(kit::WInfoWindow(kit::WindowHeight));
    if (h < 10.0f || w <= 0.0f) {
        istatus = 1;
        return;
    }
    float xc = 0, yc = 0, hx = 0, hy = 0;
    view(xmin, xmax, ymin, ymax, screen::qcm_plot::window_ratio(), xc, yc, hx, hy);
    screen::qcm_plot::map_panel(xc - hx, yc - hy, xc + hx, yc + hy);
    log_file::inqwinterror();

    screen::qcc_plot::text_font(screen::qcc_plot::T_SIZE);
    kit::WGrTextOrientation(0, 0.0f, 0, 2);
    const float cw = kit::InfoGraphics(kit::GraphicsChWidth);
    const float ch = kit::InfoGraphics(kit::GraphicsChHeight);
    std::vector<std::string> title{"Plan View of Survey Configuration"};
    const std::string sJob(str_util::trim(sv.sJobName)), sLine(str_util::trim(sv.sLineName));
    if (!sLine.empty()) title.push_back(sJob.empty() ? "Line " + sLine : sJob + " Line " + sLine);
    // index_fname counts from 1, hence the subtraction. The min below keeps substr from throwing
    // when the position falls beyond the end of the name.
    const std::size_t at = static_cast<std::size_t>(file_util::index_fname(sStnFile)) - 1;
    title.push_back("Data from " + std::string(str_util::trim(sStnFile.substr(std::min(at, sStnFile.size())))));
    screen::qcc_plot::text_block(2.5f + 2.0f * cw, 17.5f - ch, title);
    const std::string sUnit = sv.iLengthUnit == 2 ? "ft" : "m";
    screen::qcm_plot::map_axes(xc - hx, xc + hx, yc - hy, yc + hy, "Easting (" + sUnit + ")",
                       "Northing (" + sUnit + ")");
    log_file::inqwinterror();

    kit::IPgNewPlot1(6, 1, 5, 0, 1);
    kit::IPgStyle(1, 0, 3, 1, red, red);
    kit::IPgXYPairs(fx.data(), fy.data());
    log_file::inqwinterror();
    kit::IGrColour("BLACK");
    if (any) {
        for (int32_t i = 0; i < tmd.NTrn; ++i) {
            const auto& p = tmd.hTrn[static_cast<std::size_t>(i)].dRxXYZ;
            if (!tmd_data::is_set(p[0]) || !tmd_data::is_set(p[1])) continue;
            float gx = 0, gy = 0;
            // The outline is drawn in plot units but the marker call takes graphics units, so each
            // position is converted first. This relies on the axis limits set by the plot calls
            // above.
            kit::IPgUnitsToGrUnits(static_cast<float>(p[0]), static_cast<float>(p[1]), gx, gy);
            kit::IGrMarker(gx, gy, 14);
        }
    }
    kit::IGrColour("BLACK");
    kit::IGrLineType(0);
    kit::WGrTextOrientation(0, 0.0f, 0);
    log_file::inqwinterror();
}

}  // namespace review_app
