/*
 * Keeps three arrays of model records in step with the soundings of the control file, one record
 * per sounding in each. ivx_read has to come first: it empties and sizes the arrays, and m1d_read
 * then fills records by sounding index without checking the array size. ivx_write goes the other
 * way and lends the calculated values of hL1D to the sounding records while the shared writer
 * runs.
 */
#include "inloop_inversion/ivx_models.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "common/file_util.h"
#include "common/text_encoding.h"
#include "inversion_files/m1d_file.h"
#include "common/record_reader.h"
#include "common/str_util.h"

namespace inloop_inversion::ivx_data {

namespace shared = ::ivx_data;


hm1d::hm1d() {
    fCalc.fill(fMissing);
    fDzW.fill(1.0f);
}

void models::size_to_soundings(const ::ivx_data::control_file& cf) {
    const auto n = static_cast<std::size_t>(std::max(cf.NTrn, 0));
    hS1D.assign(n, hm1d{});
    hCDI.assign(n, hm1d{});
    hL1D.assign(n, hm1d{});
    for (std::size_t i = 0; i < n; ++i) hS1D[i].iTrn = hCDI[i].iTrn = hL1D[i].iTrn = static_cast<int32_t>(i + 1);
    fDiffDepth.assign(n, fNotComputed);
}

int32_t m1d_kind(const std::string& sFile) {
    // Only the file name is tested, so a folder name cannot decide the kind; the -1 turns a
    // 1-based position into an offset.
    const std::string sUp = str_util::str_upcase(sFile.substr(static_cast<std::size_t>(file_util::index_fname(sFile) - 1)));
    if (sUp.size() >= 7 && sUp.compare(sUp.size() - 7, 7, "CDI.M1D") == 0) return 2;
    std::string sPath = sFile;
    if (file_util::resolve_case(sPath)) {
        text_encoding::ifstream in(sPath);
        std::string sLine;
        // The origin line counts only as the second record; a file that cannot be found or is
        // shorter falls through to kind 1.
        for (int i = 0; i < 2 && record_reader::read_record(in, sLine); ++i) {
            if (i == 1 && str_util::str_upcase(sLine).rfind("\"FROM MIRSO", 0) == 0) return 3;
        }
    }
    return 1;
}

int32_t ivx_read(::ivx_data::control_file& cf, ivx_data::models& md, std::string& sFile, const log_file::report_to& say) {
    md.reset();
    const int32_t status = shared::ivx_read(cf, sFile, say);
    // With the count at 0 a failed read leaves empty arrays, and the window loop below does not
    // run.
    if (status != 0) cf.NTrn = 0;
    md.size_to_soundings(cf);
    if (status == 0) {
        md.read = cf;
        md.read.hTrn.resize(static_cast<std::size_t>(cf.NTrn));
        md.read.MTrn = cf.NTrn;
    }
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        if (cf.hTrn[static_cast<std::size_t>(i)].NTW > MTW) md.bDropped = true;
    }
    return status;
}

int32_t m1d_read(::ivx_data::control_file& cf, ivx_data::models& md, const std::string& sFile, const log_file::report_to& say) {
    if (cf.NTrn < 1) return 1;
    // Layer counts left by an earlier model file would otherwise pass the NLAYER test below and be
    // copied as if this file held them.
    for (int32_t i = 0; i < cf.NTrn; ++i) cf.hTrn[static_cast<std::size_t>(i)].NLAYER = 0;
    const int32_t status = shared::m1d_read(cf, sFile, say);
    if (status != 0) return status;
    const int32_t kind = m1d_kind(sFile);
    auto& arr = kind == 2 ? md.hCDI : kind == 3 ? md.hL1D : md.hS1D;
    int32_t& count = kind == 2 ? md.NCDI : kind == 3 ? md.NL1D : md.NS1D;
    for (int32_t i = 1; i <= cf.NTrn; ++i) {
        const auto& t = cf.hTrn[static_cast<std::size_t>(i - 1)];
        if (t.NLAYER < 1) continue;
        hm1d& r = arr[static_cast<std::size_t>(i - 1)];
        // A model down to the deepest layer the data see, as drawn.
        r.NLayer = std::min(shared::layers_seen(t), MLAYER);
        for (int32_t j = 0; j < r.NLayer; ++j) {
            const auto u = static_cast<std::size_t>(j);
            r.fRes[u] = t.FRES[u];
            r.fThk[u] = t.FTHK[u];
            r.fRes0[u] = t.FRES0[u];
            r.fRerr0[u] = t.FRERR0[u];
            r.fThk0[u] = t.FTHK[u];
            r.fTerr0[u] = t.FRERR0[u];
            r.fDzW[u] = t.FDZW[u];
            r.fRerr[u] = t.FRERR[u];
            r.fRsns[u] = t.FRSNS[u];
        }
        // The highest sounding index with a model, not the number of models: models for soundings
        // 2 and 5 give 5, so loops up to it must skip records with NLayer 0.
        count = std::max(count, i);
    }
    return 0;
}

int32_t match_window(const hm1d& r, int32_t m, float t, float factor) {
    // One spacing is the gap to the next larger float: at t = 1.0 it is about 1.2E-7, so factor
    // 100 accepts times within about 1.2E-5.
    const float tol = factor * (std::nextafter(std::fabs(t), std::numeric_limits<float>::infinity()) - std::fabs(t));
    for (int32_t j = std::max(m, 1); j <= r.NTW; ++j) {
        if (std::fabs(r.fTime[static_cast<std::size_t>(j - 1)] - t) < tol) return j;
    }
    return 0;
}

int32_t ivx_write(::ivx_data::control_file& cf, ivx_data::models& md, const std::string& sFile, ::ivx_data::files::file_set* set) {
    // The layered models' responses go into the records' calculated values
    // for the file and are taken out again afterwards.
    std::vector<std::array<float, shared::MXTW>> saved;
    saved.reserve(static_cast<std::size_t>(cf.NTrn));
    for (int32_t i = 1; i <= cf.NTrn; ++i) {
        auto& t = cf.hTrn[static_cast<std::size_t>(i - 1)];
        // Saved before any continue, so that saved[i - 1] belongs to sounding i when the values
        // are put back.
        saved.push_back(t.FNVMOD);
        if (i > md.NL1D || static_cast<std::size_t>(i) > md.hL1D.size()) continue;
        const hm1d& r = md.hL1D[static_cast<std::size_t>(i - 1)];
        if (r.NTW < 1) continue;
        // Windows without a match go out as missing, not with an older calculated value.
        t.FNVMOD.fill(shared::fMissing);
        int32_t m = 1;
        for (int32_t k = 1; k <= std::min(t.NTW, shared::MXTW); ++k) {
            const int32_t j = match_window(r, m, t.FTWC[static_cast<std::size_t>(k - 1)], 100.0f);
            if (j == 0) continue;
            t.FNVMOD[static_cast<std::size_t>(k - 1)] = r.fCalc[static_cast<std::size_t>(j - 1)];
            // The next search starts behind the match, so no model window serves two data windows.
            m = j + 1;
        }
    }
    const int32_t status = shared::ivx_write(cf, sFile, log_file::shown, set);
    for (int32_t i = 1; i <= cf.NTrn; ++i) cf.hTrn[static_cast<std::size_t>(i - 1)].FNVMOD = saved[static_cast<std::size_t>(i - 1)];
    return status;
}

}  // namespace inloop_inversion::ivx_data
