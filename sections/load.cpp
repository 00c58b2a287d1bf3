// Opening a model file for plotting: the one path by which a model enters
// the program, at start-up and from the Open command.
#include <algorithm>
#include <cmath>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "numerics/survey_geometry.h"
#include "sections/ipm_file.h"
#include "sections/m1d_file.h"
#include "sections/mde_file.h"
#include "sections/mod_data.h"
#include "sections/mtm_file.h"
#include "sections/pantero.h"
#include "sections/plt_data.h"
#include "sections/pn_intrp.h"
#include "sections/section_util.h"

namespace sections {

namespace {

const bool dlg107 = kit::register_dialog(kit::dlg(
    "pantero", 107, "Resistivity or IP?", 160, 70,
    {kit::ctl(1036, kit::control_kind::radio, "Plot Resistivity", 10, 8, 140, 12, kit::ctl_group),
     kit::ctl(1037, kit::control_kind::radio, "Plot IP", 10, 22, 140, 12),
     kit::ctl(1053, kit::control_kind::default_button, "Continue", 20, 48, 55, 14),
     kit::ctl(1054, kit::control_kind::push_button, "Cancel", 85, 48, 55, 14)},
    1053, 1054));

float clamp(float v, float lo, float hi) { return !(v >= lo) ? lo : v > hi ? hi : v; }

// The entry limits of the plot-limits dialog, applied whether or not the
// dialog is shown: a scale of 0 in a settings file must not reach the
// page-size computations of an unattended run.
void apply_entry_limits() {
    using namespace plt_limits;
    for (float* f : {&FSTNLEFT, &FSTNRIGHT, &FELVMIN, &FELVMAX})
        if (mod_data::is_set(*f)) *f = clamp(*f, -9.9e9f, 9.9e9f);
    for (float* f : {&FSTNINC, &FELVINC})
        if (mod_data::is_set(*f)) *f = clamp(*f, 0.1f, 9.9e6f);
    FXSCALE = clamp(FXSCALE, 1.0f, 9.9e9f);
    FYSCALE = clamp(FYSCALE, 1.0f, 9.9e9f);
    FYSIZE = clamp(FYSIZE, 14.0f, 999.0f);
    FRSCUTOFF = clamp(FRSCUTOFF, 0.01f, 10.0f);
    FPSCUTOFF = clamp(FPSCUTOFF, 0.01f, 10.0f);
    grd_data::IGRIDSPLIT = std::clamp(grd_data::IGRIDSPLIT, 1, 64);
    cnt_data::ICRDEC = std::clamp(cnt_data::ICRDEC, 0, 3);
    cnt_data::ICPDEC = std::clamp(cnt_data::ICPDEC, 0, 3);
}

float tidy(float v) {
    int32_t e = real_util::nint_i4(std::log10(v)).value_or(0) - 1;
    e = std::max(e, -2);
    const double p = std::pow(10.0, e);
    return static_cast<float>(p * static_cast<double>(real_util::nint_i8(static_cast<double>(v) / p).value_or(0)));
}

float kth_smallest(std::vector<float>& w, int32_t n) {
    int32_t ist = 0;
    const int32_t k = (n + 1) / 2;
    sort_util::selectk_r4(k, n, w, ist);
    return ist == 0 ? w[static_cast<std::size_t>(k - 1)] : 0.0f;
}

}  // namespace

void choose_res_or_ip(std::string& SCNTVAR, bool& BCNTRES, int32_t& status) {
    (void)dlg107;
    status = 0;
    BCNTRES = true;
    SCNTVAR = "Resistivity";
    log_file::inqwinterror("Choose_Res_or_IP 1006");
    kit::WDialogLoad("pantero", 107);
    kit::WDialogPutRadioButton(1036);
    log_file::inqwinterror("Choose_Res_or_IP 1010");
    kit::WDialogShow(-1, -1, 0, kit::show_modal);
    log_file::inqwinterror("Choose_Res_or_IP 1021");
    if (kit::WInfoDialog(kit::ExitButton) == 1053) {
        int32_t choice = 1;
        kit::WDialogGetRadioButton(1036, choice);
        if (kit::InfoError(kit::ErrorCode) == 0) {
            BCNTRES = choice == 1;
            SCNTVAR = BCNTRES ? "Resistivity" : "IP";
        }
    }
    kit::WDialogUnload();
    log_file::inqwinterror("Choose_Res_or_IP 1040");
}

void get_model_data(std::string_view sPath, int32_t& status) {
    using namespace mod_data;
    using namespace plt_limits;
    status = 0;
    const std::string SMODFILE(str_util::trim_right(sPath));
    const std::string name = short_name(SMODFILE);
    const auto iext = static_cast<std::size_t>(file_util::index_fext(SMODFILE));
    const std::string ext =
        iext < SMODFILE.size() ? str_util::cut(str_util::str_upcase(SMODFILE.substr(iext)), 8) : std::string();

    if (ext == ".M1D" || ext == ".MOD") {
        cnt_data::IMODTYPE = 1;
        m1d_file::m1d_read(SMODFILE, status);
        if (status != 0) return;
        cnt_data::ICNTVAR = 1;
        cnt_data::SCNTVAR = "Resistivity";
        cnt_data::SCNTUNIT = "ohm-m";
        cnt_data::BCNTRES = cnt_data::BCLRREV = true;
        std::string ivx = file_util::sibling_name(SMODFILE, ".IVX");
        cnt_data::IMODHDR = file_util::resolve_case(ivx) ? 2 : 1;
        std::copy_n(FRPM.begin(), NPXL, FCNTA.begin());
        NPSTN = NM;
        std::copy_n(FSM.begin(), NM, FSPSTN.begin());
    } else if (ext == ".IPM") {
        cnt_data::IMODTYPE = 2;
        clear_model();
        float fMin = 0.0f, fMax = 0.0f;
        ipm_file::ipd_extent(SMODFILE, fMin, fMax, status);
        if (status != 0) return;
        ipm_file::ipm_read(SMODFILE, fMin, fMax, status);
        if (status != 0) return;
        if (!run_options::BAUTO) {
            int32_t ist = 0;
            choose_res_or_ip(cnt_data::SCNTVAR, cnt_data::BCNTRES, ist);
        }
        if (cnt_data::BCNTRES) {
            cnt_data::BCLRREV = true;
            cnt_data::ICNTVAR = 1;
            cnt_data::SCNTVAR = "Resistivity";
            cnt_data::SCNTUNIT = "ohm-m";
            std::copy_n(FRPM.begin(), NPXL > 0 ? std::max(NPXL, IJEND[static_cast<std::size_t>(std::max(NPM, 1) - 1)]) : 0,
                        FCNTA.begin());
        } else {
            cnt_data::BCLRREV = false;
            cnt_data::ICNTVAR = 2;
            cnt_data::SCNTVAR = "IP";
            cnt_data::SCNTUNIT = "mrad";
            std::copy_n(FPPM.begin(), NPXL > 0 ? std::max(NPXL, IJEND[static_cast<std::size_t>(std::max(NPM, 1) - 1)]) : 0,
                        FCNTA.begin());
        }
        cnt_data::IMODHDR = 3;
    } else if (ext == ".MTM") {
        cnt_data::IMODTYPE = 2;
        mtm_file::mtm_read(SMODFILE, status);
        // A grid that failed its checks is not loaded.
        if (status != 0) {
            clear_model();
            return;
        }
        mtm_file::mtd_stns(file_util::sibling_name(SMODFILE, ".MTD"), status);
        if (status != 0) {
            clear_model();
            return;
        }
        cnt_data::ICNTVAR = 1;
        cnt_data::SCNTVAR = "Resistivity";
        cnt_data::SCNTUNIT = "ohm-m";
        cnt_data::BCNTRES = cnt_data::BCLRREV = true;
        cnt_data::IMODHDR = 4;
        std::copy_n(FRPM.begin(), NPXL > 0 ? std::max(NPXL, IJEND[static_cast<std::size_t>(std::max(NPM, 1) - 1)]) : 0,
                    FCNTA.begin());
        // A data file without stations leaves the model columns as the posts.
        if (NPSTN == 0) {
            room_for_posts(static_cast<std::size_t>(NM));
            NPSTN = NM;
            std::copy_n(FSM.begin(), NM, FSPSTN.begin());
        }
    } else {
        clear_model();
        log_file::sError[0] = "ERROR: Did not recognize file-name extension in";
        log_file::sError[1] = name;
        log_file::logerr(2);
        status = 1;
        return;
    }

    // No data to draw: the model is not kept.
    const auto no_data = [&] {
        log_file::sError[0] = "ERROR: Did not recover any valid data from";
        log_file::sError[1] = name;
        log_file::logerr(2);
        clear_model();
        status = 1;
    };
    if (NPXL < 1 || NM < 2) {
        no_data();
        return;
    }

    const auto nm = static_cast<std::size_t>(NM);
    const float dx = FXM[nm - 1] - FXM[0];
    const float dy = FYM[nm - 1] - FYM[0];
    const float L = std::sqrt(dx * dx + dy * dy);
    float ux = 1.0f, uy = 0.0f;
    if (L > 0.1f) {
        ux = dx / L;
        uy = dy / L;
        FAZIMUTH = survey_geometry::bearing_deg(ux, uy);
        if (std::fabs(std::fmod(FAZIMUTH, 90.0f)) < 5.0f)
            FAZIMUTH = static_cast<float>(real_util::nint_i4(FAZIMUTH * 5.0f).value_or(0)) / 5.0f;
        for (std::size_t i = 0; i < nm; ++i)
            FHM[i] = std::fabs(FSM[0]) + ux * (FXM[i] - FXM[0]) + uy * (FYM[i] - FYM[0]);
    } else {
        FAZIMUTH = 90.0f;
        // Without a map extent the line is measured along its station numbers.
        for (std::size_t i = 0; i < nm; ++i) FHM[i] = std::fabs(FSM[0]) + std::fabs(FSM[i] - FSM[0]);
    }
    std::vector<float> FDS(nm), FDX(nm);
    for (std::size_t i = 0; i + 1 < nm; ++i) {
        FDS[i] = std::fabs(FSM[i + 1] - FSM[i]);
        const float ex = FXM[i + 1] - FXM[i], ey = FYM[i + 1] - FYM[i];
        FDX[i] = std::sqrt(ex * ex + ey * ey);
        FHM[i + 1] = FHM[i] + std::max(0.25f * FDX[i], FHM[i + 1] - FHM[i]);
    }
    FSTNDELTA = kth_smallest(FDS, NM - 1);
    FHDELTA = kth_smallest(FDX, NM - 1);
    if (NPSTN >= 2) {
        std::vector<float> w(static_cast<std::size_t>(NPSTN));
        for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(NPSTN); ++i) w[i] = std::fabs(FSPSTN[i + 1] - FSPSTN[i]);
        const float v = kth_smallest(w, NPSTN - 1);
        int32_t m = 1;
        if (FSTNDELTA > 0.0f) m = std::clamp(real_util::nint_i4(v / FSTNDELTA).value_or(1), 1, 100);
        FSTNDELTA *= static_cast<float>(m);
        FHDELTA *= static_cast<float>(m);
    }
    // A line whose stations or coordinates do not advance still gets a step.
    if (!(FSTNDELTA > 0.0f)) FSTNDELTA = 1.0f;
    FSTNDELTA = tidy(FSTNDELTA);
    if (!(FHDELTA > 0.0f)) FHDELTA = FSTNDELTA;
    FHDELTA = tidy(FHDELTA);
    FZDELTA = FHDELTA;

    FSTNFIRST = FSPSTN[0];
    FSTNLAST = FSPSTN[static_cast<std::size_t>(std::max(NPSTN, 1) - 1)];
    FHFIRST = FHM[0];
    FHLAST = FHM[nm - 1];
    FZMIN = cnt_data::FCNTMIN = 1.0e30f;
    FZMAX = cnt_data::FCNTMAX = -1.0e30f;
    for (int32_t j = 0; j < NPM; ++j) {
        const auto c = static_cast<std::size_t>(j);
        FHPM[c] = pn_intrp::p1intrp1(NM, FSM, FHM, FSPM[c]);
        for (int32_t k = IJBEG[c]; k <= IJEND[c]; ++k) {
            const auto p = static_cast<std::size_t>(k - 1);
            FZMIN = std::min(FZMIN, FZPM[p]);
            FZMAX = std::max(FZMAX, FZPM[p]);
            if (!contoured(FCNTA[p], cnt_data::BCNTRES)) continue;
            cnt_data::FCNTMIN = std::min(cnt_data::FCNTMIN, FCNTA[p]);
            cnt_data::FCNTMAX = std::max(cnt_data::FCNTMAX, FCNTA[p]);
        }
    }
    if (cnt_data::FCNTMIN > cnt_data::FCNTMAX) {
        no_data();  // blanks only
        return;
    }
    if (cnt_data::BCNTRES) {
        cnt_data::FCNTMIN = std::log10(cnt_data::FCNTMIN);
        cnt_data::FCNTMAX = std::log10(cnt_data::FCNTMAX);
    }
    for (int32_t i = 0; i < NPSTN; ++i) {
        const auto c = static_cast<std::size_t>(i);
        FXPSTN[c] = pn_intrp::p1intrp0(NM, FSM, FHM, FSPSTN[c]);
        FYPSTN[c] = pn_intrp::p1intrp0(NM, FSM, FZM, FSPSTN[c]);
    }
    int32_t ist = 0;
    drop_duplicate_plot_data(ist);
}

void get_plot_data(std::string_view sPath, int32_t& status) {
    using namespace mod_data;
    using namespace plt_limits;
    using plt_text::STBTEXT;
    status = 0;
    run_options::BAUTO = false;
    log_file::logtext_reset();
    const std::string SMODFILE(str_util::trim_right(sPath));
    std::string SMDEFILE = file_util::sibling_name(SMODFILE, ".mde");
    int32_t ist = 0;
    // Without a settings file the model is drawn with the defaults mde_read restored.
    (void)mde_file::mde_read(SMDEFILE);
    parse_cmdline_args(cnt_data::SCNTVAR, cnt_data::BCNTRES, run_options::BAUTO);
    apply_entry_limits();

    get_model_data(SMODFILE, status);
    if (status != 0) return;

    if (!is_set(FSTNLEFT)) FSTNLEFT = FSPSTN[0] + static_cast<float>(ISTNOFFSET);
    if (!is_set(FSTNRIGHT)) FSTNRIGHT = FSPSTN[static_cast<std::size_t>(NPSTN - 1)] + static_cast<float>(ISTNOFFSET);
    if (!is_set(FSTNINC)) FSTNINC = FSTNDELTA;
    if (!is_set(FELVMIN)) FELVMIN = FZMIN;
    if (!is_set(FELVMAX)) FELVMAX = FZMAX;
    if (!is_set(FELVINC)) FELVINC = FZDELTA;
    FHLEFT = FHFIRST;
    FHRIGHT = FHLAST;
    FHINC = FHDELTA;
    if (FELVMIN > FZMAX || FELVMAX < FZMIN) {
        FELVMIN = FZMIN;
        FELVMAX = FZMAX;
    }
    if (std::fabs(FELVMAX) < 0.001f) cnt_data::BDRAWTOPO = false;
    if (ISTNDEC < 0) {
        ISTNDEC = real_util::nreqdec(FSM[0]);
        for (int32_t i = 1; i < NM; ++i) ISTNDEC = std::max(ISTNDEC, real_util::nreqdec(FSM[static_cast<std::size_t>(i)]));
    }
    const float metres = plt_limits::ILENGTHUNIT == 2 ? 0.3048f : 1.0f;
    update_ymargins(FELVMIN, FELVMAX, FYSCALE, metres, FYSIZE, FYPLOT, FYMARGINB, FYMARGINT);
    update_tb_text(SMODFILE);

    auto to_active = [] {
        using namespace cnt_data;
        if (BCNTRES) {
            FCLRMIN = FCRMIN, FCLRMAX = FCRMAX, FCLRINC = FCRINC, ICLRDEC = ICRDEC;
        } else {
            FCLRMIN = FCPMIN, FCLRMAX = FCPMAX, FCLRINC = FCPINC, ICLRDEC = ICPDEC;
        }
    };
    to_active();
    if (!run_options::BAUTO) {
        verify_plot_limits(status);
        if (status != 0) return;
        using namespace cnt_data;
        if (BCNTRES) {
            FCRMIN = FCLRMIN, FCRMAX = FCLRMAX, FCRINC = FCLRINC, ICRDEC = ICLRDEC;
        } else {
            FCPMIN = FCLRMIN, FCPMAX = FCLRMAX, FCPINC = FCLRINC, ICPDEC = ICLRDEC;
        }
        const float m2 = plt_limits::ILENGTHUNIT == 2 ? 0.3048f : 1.0f;
        update_ymargins(FELVMIN, FELVMAX, FYSCALE, m2, FYSIZE, FYPLOT, FYMARGINB, FYMARGINT);
        const auto n = real_util::nint_i8(FXSCALE);
        plt_text::set(STBTEXT[3], "1:" + (n ? str_util::str_write_i8(*n) : std::string("*")), plt_text::LTBTEXT);
        verify_plot_text(status);
        if (status != 0) return;
    }
    using namespace plt_text;
    strip_apostrophies(SBRGLEFT);
    strip_apostrophies(SBRGRIGHT);
    for (int32_t i = 0; i < NLNTITLE; ++i) strip_apostrophies(SLNTITLE[static_cast<std::size_t>(i)]);
    for (int32_t i = 0; i < NTBGLOSS; ++i) strip_apostrophies(STBGLOSS[static_cast<std::size_t>(i)]);
    for (int32_t i = 0; i < NTBTITLE; ++i) strip_apostrophies(STBTITLE[static_cast<std::size_t>(i)]);
    for (int32_t i = 0; i < NTBLABEL; ++i) strip_apostrophies(STBLABEL[static_cast<std::size_t>(i)]);
    for (int32_t i = 0; i < NTBTEXT; ++i) strip_apostrophies(STBTEXT[static_cast<std::size_t>(i)]);
    if (!run_options::BAUTO) {
        if (str_util::is_blank(SMDEFILE)) SMDEFILE = file_util::sibling_name(SMODFILE, ".MDE");
        mde_file::mde_update(SMDEFILE, ist);
    }
    // Where Exit offers to keep settings edited later.
    mde_file::SMDESAVED = SMDEFILE;
    check_plot_data(status);
    if (status == 0 && check_page_size() != 0) status = 1;
    if (status == 0) note_narrow_section();
}

}  // namespace sections
