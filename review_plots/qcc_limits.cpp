// Default ranges of the review plot and the dialog that overrides them.

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "common/clock_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "review_plots/qcc_window.h"
#include "review_plots/review_store.h"

namespace review_plots::qcc_window {

namespace qa = screen::qcc_plot;

namespace {

using kit::control_kind;

// Fields of the limits dialog.
constexpr int ID_DATA_MAX = 1027, ID_DATA_MIN = 1045, ID_TIME_MAX = 1062, ID_TIME_MIN = 1063;
constexpr int ID_DEPTH_MAX = 1064, ID_DEPTH_MIN = 1065, ID_RES_MAX = 1066, ID_RES_MIN = 1080;
constexpr int ID_DATA_LABEL = 1054, ID_DEPTH_LABEL = 1056;
constexpr int ID_CONTINUE = 1090, ID_CANCEL = 1084;
constexpr int ID_LABEL = -1;  // statics nobody addresses

// A "Maximum" field above a "Minimum" field, each with its label on the left.
void add_pair(std::vector<kit::control_template>& v, int x, int y, int id_max, int id_min) {
    for (const auto& [text, id, dy] : {std::tuple{"Maximum", id_max, 0}, std::tuple{"Minimum", id_min, 16}}) {
        v.push_back(kit::ctl(ID_LABEL, control_kind::static_text, text, x - 34, y + dy + 3, 32, 8));
        v.push_back(kit::ctl(id, control_kind::real, "", x, y + dy, 40, 14));
    }
}

kit::dialog_template limits_dialog() {
    std::vector<kit::control_template> v{
        kit::ctl(1002, control_kind::static_text, "TEM Data Plot Limits", 12, 4, 76, 8),
        kit::ctl(1005, control_kind::static_text, "Smooth-Model Plot Limits", 94, 4, 84, 8),
        kit::ctl(ID_DATA_LABEL, control_kind::static_text, "", 20, 16, 70, 8),
        kit::ctl(ID_DEPTH_LABEL, control_kind::static_text, "", 136, 16, 42, 8),
        kit::ctl(1022, control_kind::static_text, "Time (msec)", 37, 60, 44, 8),
        kit::ctl(1023, control_kind::static_text, "Resistivity (ohm-m)", 108, 60, 70, 8),
    };
    add_pair(v, 38, 24, ID_DATA_MAX, ID_DATA_MIN);
    add_pair(v, 130, 24, ID_DEPTH_MAX, ID_DEPTH_MIN);
    add_pair(v, 38, 68, ID_TIME_MAX, ID_TIME_MIN);
    add_pair(v, 130, 68, ID_RES_MAX, ID_RES_MIN);
    v.push_back(kit::ctl(ID_CONTINUE, control_kind::default_button, "Continue", 36, 108, 40, 14));
    v.push_back(kit::ctl(ID_CANCEL, control_kind::push_button, "Cancel", 106, 108, 40, 14));
    return kit::dlg("qcc_plot", IDD_LIMITS, "Set review plot limits", 180, 130, std::move(v), ID_CONTINUE,
                    ID_CANCEL);
}

const bool registered = kit::register_dialog(limits_dialog());

std::string trimmed(std::string_view s) { return std::string(str_util::trim(s)); }

// A table entry by 1-based index, blank outside the table.
template <class Table>
std::string entry(const Table& t, int32_t i) {
    return i >= 1 && static_cast<std::size_t>(i) <= t.size() ? trimmed(t[static_cast<std::size_t>(i - 1)]) : "";
}

// Reads a field into v; an unreadable entry (and, for a logarithmic axis, one
// that is not positive) leaves v as it was.
void get_field(int id, float& v, bool bPositive) {
    float x = v;
    kit::WDialogGetReal(id, x);
    if (kit::InfoError(kit::ErrorCode) != 0) return;
    if (bPositive && !(x > 0.0f)) return;
    v = x;
}

}  // namespace

int32_t qcc_plot_initialize(const ivx_data::control_file& cf, std::string& sDate, std::string& sTime) {
    auto& win = review_plots::store().qcc_window;
    const auto now = clock_util::now();
    sDate = clock_util::ddmmyyyy(now);
    sTime = clock_util::hhmmss(now);

    win.FTMIN = 1.0E30f;
    win.FTMAX = -1.0E30f;
    float vmin = 1.0E30f, vmax = -1.0E30f;
    win.FRESMIN = 1.0E30f;
    win.FRESMAX = -1.0E30f;
    win.FZMIN = 1.0E30f;
    win.FZMAX = 0.0f;
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        const ivx_data::trn_rec& r = cf.hTrn[static_cast<std::size_t>(i)];
        const int32_t n = std::min(r.NTW, ivx_data::MXTW);
        if (n < 1) continue;  // a sounding without windows has no time range
        // A skipped window may hold a missing or non-positive centre: the
        // time range comes from the windows with a usable one.
        for (int32_t j = 0; j < n; ++j) {
            const float t = r.FTWC[static_cast<std::size_t>(j)];
            if (!(t > 0.0f)) continue;
            win.FTMIN = std::min(win.FTMIN, t);
            win.FTMAX = std::max(win.FTMAX, t);
        }
        for (int32_t j = 0; j < n; ++j) {
            const float obs = r.FNVOBS[static_cast<std::size_t>(j)];
            const float mod = r.FNVMOD[static_cast<std::size_t>(j)];
            if (!qa::is_skipped(r.FNVERR[static_cast<std::size_t>(j)]) && obs >= missing_value::FSET_ABOVE) {
                vmin = std::min(vmin, obs);
                vmax = std::max(vmax, obs);
            }
            if (mod >= missing_value::FSET_ABOVE) {
                vmin = std::min(vmin, mod);
                vmax = std::max(vmax, mod);
            }
        }
        // The layers the data see (ivx_data::layers_seen) set the depth range.
        const int32_t nl = std::min(ivx_data::layers_seen(r), ivx_data::MXLAYER);
        if (nl > 0) {
            for (int32_t k = 0; k < nl; ++k) {
                win.FRESMIN = std::min(win.FRESMIN, r.FRES[static_cast<std::size_t>(k)]);
                win.FRESMAX = std::max(win.FRESMAX, r.FRES[static_cast<std::size_t>(k)]);
            }
            const auto last = static_cast<std::size_t>(nl - 1);
            win.FZMIN = std::min({win.FZMIN, r.FZDEPTH[last] - 0.5f * r.FTHK[last], r.FZDEPTH[0] + 0.5f * r.FTHK[0]});
        }
    }
    if (win.FZMIN > 0.0f) {  // no sounding has a model
        win.FZMIN = -100.0f;
        win.FZMAX = 0.0f;
        win.FRESMIN = 1.0f;
        win.FRESMAX = 1000.0f;
    }
    win.FTMIN = qa::decade_below(win.FTMIN);
    win.FTMAX = std::max(10000.0f * win.FTMIN, qa::decade_above(win.FTMAX));
    qa::value_axis_range(vmin, vmax, win.FPVMIN, win.FPVMAX);
    win.FZMIN = std::min(win.FZMIN, win.FZMAX - 10.0f);
    qa::resistivity_axis_range(win.FRESMIN, win.FRESMAX);
    return 0;
}

int32_t qcc_plot_limits(const ivx_data::control_file& cf) {
    auto& win = review_plots::store().qcc_window;
    int32_t iError = 0;
    kit::WMessageEnable(kit::msg_field_changed, 0);
    log_file::inqwinterror();
    kit::WDialogLoad("qcc_plot", IDD_LIMITS);
    log_file::inqwinterror();

    kit::WDialogPutString(ID_DATA_LABEL, "dBz/dt (" + entry(ivx_data::STEMUNIT, cf.iTemUnit) + ")");
    kit::WDialogPutString(ID_DEPTH_LABEL, "Depth (" + entry(ivx_data::SLENGTHUNIT, cf.iLengthUnit) + ")");
    float dmax = qa::fpv_2_nv(win.FPVMAX), dmin = qa::fpv_2_nv(win.FPVMIN);
    constexpr const char* G = "(1P,G12.4E1)";
    kit::WDialogPutReal(ID_DATA_MAX, dmax, G);
    kit::WDialogPutReal(ID_DATA_MIN, dmin, G);
    kit::WDialogPutReal(ID_TIME_MAX, win.FTMAX, G);
    kit::WDialogPutReal(ID_TIME_MIN, win.FTMIN, G);
    kit::WDialogPutReal(ID_DEPTH_MAX, win.FZMAX, "(F12.1)");
    kit::WDialogPutReal(ID_DEPTH_MIN, win.FZMIN, "(F12.1)");
    kit::WDialogPutReal(ID_RES_MAX, win.FRESMAX, G);
    kit::WDialogPutReal(ID_RES_MIN, win.FRESMIN, G);

    int32_t x = 0, y = 0;
    dialog_position(x, y);
    kit::WDialogShow(x, y, 0, kit::show_modal);
    log_file::inqwinterror();

    if (kit::WInfoDialog(kit::ExitButton) == ID_CONTINUE) {
        get_field(ID_DATA_MAX, dmax, false);
        get_field(ID_DATA_MIN, dmin, false);
        get_field(ID_TIME_MAX, win.FTMAX, true);
        get_field(ID_TIME_MIN, win.FTMIN, true);
        get_field(ID_DEPTH_MAX, win.FZMAX, false);
        get_field(ID_DEPTH_MIN, win.FZMIN, false);
        get_field(ID_RES_MAX, win.FRESMAX, true);
        get_field(ID_RES_MIN, win.FRESMIN, true);
        if (dmin > dmax) sort_util::swap_r4(dmin, dmax);
        if (win.FTMIN > win.FTMAX) sort_util::swap_r4(win.FTMIN, win.FTMAX);
        if (win.FZMIN > win.FZMAX) sort_util::swap_r4(win.FZMIN, win.FZMAX);
        if (win.FRESMIN > win.FRESMAX) sort_util::swap_r4(win.FRESMIN, win.FRESMAX);
        if (dmax - dmin < 1.0f) dmax = dmin + 1.0f;
        if (win.FTMAX / win.FTMIN < 10.0f) win.FTMAX = 10.0f * win.FTMIN;
        if (win.FZMAX - win.FZMIN < 1.0f) win.FZMAX = win.FZMIN + 1.0f;
        if (win.FRESMAX / win.FRESMIN < 10.0f) win.FRESMAX = 10.0f * win.FRESMIN;
        win.FPVMIN = qa::fplot_nv(dmin);
        win.FPVMAX = qa::fplot_nv(dmax);
    } else {
        iError = 1;
    }

    kit::WDialogUnload();
    kit::WDialogSelect(IDD_REVIEW);
    kit::WMessageEnable(kit::msg_field_changed, 1);
    log_file::inqwinterror();
    return iError;
}

}  // namespace review_plots::qcc_window
