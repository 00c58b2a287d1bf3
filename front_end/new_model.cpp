// The new-model build: a TEM data file, its metadata and station files, the
// line and survey dialogs, and the control file written beside the data.
#include "front_end/new_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <vector>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/pn_intrp.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "data_files/amr_file.h"
#include "data_files/avg_file.h"
#include "data_files/mde_file.h"
#include "data_files/q_file.h"
#include "data_files/stn_file.h"
#include "front_end/get_ares.h"
#include "front_end/kaspero.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"

namespace new_model {

namespace {

constexpr int kAzmDialog = 110, kStnTrend = 1060, kLineAzm = 1048, kContinue = 1090;

const bool dlg110 = [] {
    using K = kit::control_kind;
    return kit::register_dialog(kit::dlg(
        "front_end", kAzmDialog, "Verify line azimuth", 150, 76,
        {kit::ctl(1001, K::static_text, "Stn file trend", 8, 10, 70, 8),
         kit::ctl(kStnTrend, K::integer, "", 84, 8, 50, 12, kit::ctl_read_only),
         kit::ctl(1002, K::static_text, "Verify Line azimuth", 8, 30, 70, 8),
         kit::ctl(kLineAzm, K::integer, "", 84, 28, 50, 12),
         kit::ctl(kContinue, K::default_button, "Continue", 50, 54, 50, 14)},
        kContinue, 0));
}();

std::string file_part(const std::string& s) {
    return s.substr(static_cast<std::size_t>(file_util::index_fname(s) - 1));
}

void title_from(const std::string& sName) {
    const auto& p = prg::current();
    kit::WindowTitle(str_util::cut("KASPERO " + p.sVersn + " updated " + p.sUpdate + ", data from " +
                                       str_util::cut(sName, 64),
                                   128));
}

// Station number of a sounding: the loop midpoint for a moving loop.
double station_of(const ivx_data::trn_rec& r) {
    return ivx_data::iSurveyType == 2 ? (r.DRXSTN + r.DTXSTN) / 2.0 : r.DRXSTN;
}

}  // namespace

void verify_lineazm(float fStnAzm, float& fLineAzm) {
    (void)dlg110;
    log_file::inqwinterror();
    fLineAzm = std::fmod(fLineAzm, 360.0f);
    kit::WDialogLoad("front_end", kAzmDialog);
    kit::WDialogPutInteger(kStnTrend, static_cast<int32_t>(std::lround(std::fmod(fStnAzm, 360.0f))));
    kit::WDialogPutInteger(kLineAzm, static_cast<int32_t>(std::lround(fLineAzm)));
    kit::WDialogShow(-1, -1, kContinue, kit::show_modal);
    if (kit::WInfoDialog(kit::ExitButton) == kContinue) {
        int32_t v = 0;
        kit::WDialogGetInteger(kLineAzm, v);
        if (kit::InfoError(kit::ErrorCode) == 0) fLineAzm = static_cast<float>(v);
    }
    kit::WDialogUnload();
    log_file::inqwinterror();
}

void build_ivx(std::string& sIvxFile, int32_t& status) {
    using namespace ivx_data;
    std::string sDatFile = sIvxFile;
    // Whatever fails below leaves the front end empty, never pointing at
    // the data file as if it were a control file.
    auto fail = [&](int32_t s) {
        status = s;
        NTrn = 0;
        sIvxFile.clear();
    };
    log_file::logtext_reset();
    NTrn = 0;
    int32_t ierr = 0;
    mdp_data::mdp_initialize_md(ierr, true);
    mdp_data::MdLine.fAzimuth = -1.0E32f;
    ivx_namelist_initialize();
    status = 0;

    if (str_util::is_blank(sDatFile)) {
        kit::WSelectFile("TEM data file|*.avg;*.q;*.tem;*.amr;*.dat|", 10, sDatFile, "Open file holding TEM data.");
        if (kit::WInfoDialog(kit::ExitButtonCommon) != 1 || str_util::is_blank(sDatFile)) return fail(2);
    }
    const std::string sName = file_part(sDatFile);
    const std::filesystem::path path(sDatFile);
    std::string sExt = str_util::cut(str_util::str_upcase(path.extension().string()), 4);
    const std::string sBase = sDatFile.substr(0, sDatFile.size() - path.extension().string().size());
    int32_t IFILETYPE = 0;
    if (sExt == ".AVG") IFILETYPE = 1;
    else if (sExt == ".AMR" || sExt == ".TEM" || sExt == ".DAT") IFILETYPE = 2;
    else if (sExt.starts_with(".Q")) IFILETYPE = 3;
    if (IFILETYPE == 0) {
        log_file::sError[0] = "ERROR: " + std::string(str_util::trim_right(sName)) + " is not a recognizable data file.";
        log_file::sError[1] = "Expecting data file extensions of .avg, .q, .tem, .amr or .dat";
        log_file::logerr(2);
        return fail(1);
    }
    title_from(sName);

    std::string sMde = sBase + ".mde";
    // Without a survey information file the defaults mde_read sets serve.
    (void)mde_file::mde_read(sMde);
    status = 0;

    if (IFILETYPE == 1) status = avg_file::avg_count(sDatFile);
    else if (IFILETYPE == 2) status = amr_file::amr_count(sDatFile);
    else status = q_file::q_count(sDatFile);
    if (status != 0) return fail(status);
    tmp_data::tmp_verify(status);
    if (status != 0) return fail(status);

    const auto& counts = tmp_data::hLineList[static_cast<std::size_t>(tmp_data::iLineList - 1)].nhtrn;
    const int32_t n = std::max({counts[0], counts[1], counts[2], 1});
    if (const int32_t s = ivx_allocate_htrn(n); s != 0) return fail(s);
    const std::string& sLineKey = tmp_data::CLineList[static_cast<std::size_t>(tmp_data::iLineList - 1)];
    if (IFILETYPE == 1)
        status = avg_file::avg_read(sDatFile, sLineKey);
    else if (IFILETYPE == 2)
        status = amr_file::amr_read(sDatFile, sLineKey);
    else
        status = q_file::q_read(sDatFile);
    if (status != 0) return fail(status);
    average_duplicates(status);
    if (status != 0) return fail(status);
    get_twwidth();

    // Station table: from the station file, else along the line from the
    // station numbers.
    std::string sStn = sBase + ".stn";
    int32_t NSTN = 0;
    std::vector<double> DSS, DXS, DYS, DZS;
    float FSTNAZM = -1.0E32f, FSTNSCALE = -1.0E32f;
    if (stn_file::stn_read(sStn, NSTN, DSS, DXS, DYS, DZS, FSTNAZM, FSTNSCALE) == 0 && NSTN >= 1) {
        if (LineAzimuth < -360.0f && FSTNAZM >= -360.0f)
            LineAzimuth = FSTNAZM;
        else if (FSTNAZM >= -360.0f && std::abs(LineAzimuth - FSTNAZM) > 10.0f)
            verify_lineazm(FSTNAZM, LineAzimuth);
        if (FSTNSCALE > 1.0E-6f) StnScale = FSTNSCALE;
    } else {
        if (LineAzimuth < -360.0f || LineAzimuth > 360.0f) LineAzimuth = 90.0f;
        const float a = LineAzimuth * 0.0174533f;
        const float kx = std::abs(std::sin(a)) * StnScale, ky = std::abs(std::cos(a)) * StnScale;
        NSTN = NTrn;
        DSS.assign(static_cast<std::size_t>(NSTN), 0.0);
        DXS = DYS = DZS = DSS;
        for (int32_t i = 0; i < NSTN; ++i) {
            const auto u = static_cast<std::size_t>(i);
            DSS[u] = hTrn[u].DSRX > -9.9E31 ? hTrn[u].DSRX : hTrn[u].DRXSTN;
            DXS[u] = DSS[u] * kx;
            DYS[u] = DSS[u] * ky;
        }
    }

    Header[0] = creation_text();
    Header[1] = str_util::is_blank(JobName) ? std::string() : JobName;
    if (!str_util::is_blank(LineName))
        Header[1] = std::string(str_util::trim_right(Header[1])) + "  Line " + std::string(str_util::trim_right(LineName));
    Header[2] = str_util::is_blank(JobFor) ? std::string() : "for " + std::string(str_util::trim_right(JobFor));
    Header[3] = "Data from " + std::string(str_util::trim_right(sName));

    sIvxFile = sBase + ".ivx";
    front_end::edit_survey_cfg(sIvxFile, status);
    if (status != 0) return fail(status);

    for (int32_t i = 0; i < NTrn; ++i) {
        trn_rec& r = hTrn[static_cast<std::size_t>(i)];
        const double s = station_of(r);
        r.DSRX = s;
        if (NSTN < 1) continue;
        if (r.DXRX < -9.9E31) pn_intrp::p1intrp_r8(NSTN, DSS, DXS, {1.0E32, 1.0E32}, s, r.DXRX);
        if (r.DYRX < -9.9E31) pn_intrp::p1intrp_r8(NSTN, DSS, DYS, {1.0E32, 1.0E32}, s, r.DYRX);
        if (r.DZRX < -9.9E31) pn_intrp::p1intrp_r8(NSTN, DSS, DZS, {0.0, 0.0}, s, r.DZRX);
    }
    int32_t ignored = 0;
    datacutoff_filter(ignored);
    ares_math::get_ares(ignored);
    status = ivx_write(sIvxFile);
    if (status != 0) fail(status);
}

}  // namespace new_model
