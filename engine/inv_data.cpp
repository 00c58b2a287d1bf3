// Parameter and data vectors of the inversion and the constraint entry lists.
#include "engine/inv_data.h"

#include "common/log_file.h"
#include "common/small_functions.h"
#include "common/stop_program.h"
#include "engine/tem_data.h"
#include "engine/tem_dbdt.h"
#include "inversion_files/ivx_data.h"
#include "tem_physics/tem_dvds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace inv_data {

std::vector<float> FP0, FPR0, FDCALC, FDOBS, FWD;
std::vector<int32_t> IRDP, JRDP;
std::vector<float> FRDP;
std::vector<int32_t> IRDZ, JRDZ;
std::vector<float> FRDZ;
std::vector<int32_t> IRDZZ, JRDZZ;
std::vector<float> FRDZZ;
std::vector<float> FDVDSAV;

int32_t NPMAX = 0;
int32_t NDRMAX = 0;
int32_t NTWMAX = 0;
int32_t NTWDATA = 0;
int32_t NRDP = 0;
int32_t KRDP = 0;
int32_t KRDZ = 0;
int32_t KRDZZ = 0;
int32_t NOFFZZ = 0;
int32_t ITERJAC = 0;
bool BJACHALF = false;

namespace {

constexpr float kMissing = -1.0E32f;

std::size_t extent(int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }
std::size_t ix(int32_t i) { return static_cast<std::size_t>(i - 1); }

// Gives every array the extents of np parameters and ntw windows, keeping
// what the arrays hold. FDVDSAV is laid out by NTWMAX and starts again empty
// when that changes.
void size_arrays(int32_t ntw, int32_t np) {
    const bool relayout = ntw != NTWMAX;
    NPMAX = np;
    NTWMAX = ntw;
    NDRMAX = 3 * np + ntw - 3;
    for (auto* v : {&FP0, &FPR0, &FRDP}) v->resize(extent(np));
    for (auto* v : {&IRDP, &JRDP}) v->resize(extent(np));
    for (auto* v : {&FDCALC, &FDOBS, &FWD}) v->resize(extent(NDRMAX));
    for (auto* v : {&IRDZ, &JRDZ}) v->resize(extent(2 * np - 2));
    FRDZ.resize(extent(2 * np - 2));
    for (auto* v : {&IRDZZ, &JRDZZ}) v->resize(extent(3 * np - 6));
    FRDZZ.resize(extent(3 * np - 6));
    if (relayout) FDVDSAV.assign(extent(ntw) * extent(np), 0.0f);
    else FDVDSAV.resize(extent(ntw) * extent(np));
}

// A sounding larger than the control file's maxima (a model or window count
// the reader did not see) still finds room.
void make_room(int32_t ntw, int32_t np) {
    if (ntw > NTWMAX || np > NPMAX) size_arrays(std::max(ntw, NTWMAX), std::max(np, NPMAX));
}

}  // namespace

float fclamp_lnsig(float v) {
    // Written so that NaN takes the upper bound.
    const float upper = v < FLNSIGMAX ? v : FLNSIGMAX;
    return std::max(FLNSIGMIN, upper);
}

int32_t inv_data_allocate() {
    ITERJAC = 0;
    BJACHALF = false;
    const int32_t nlmax = ivx_data::MLayer;
    const int32_t ntwmax = ivx_data::MTW;
    if (nlmax < 1 || ntwmax < 1) return 1;
    NTWDATA = 0;
    for (auto* v : {&FP0, &FPR0, &FDCALC, &FDOBS, &FWD, &FRDP, &FRDZ, &FRDZZ, &FDVDSAV}) v->clear();
    for (auto* v : {&IRDP, &JRDP, &IRDZ, &JRDZ, &IRDZZ, &JRDZZ}) v->clear();
    NTWMAX = 0;
    size_arrays(ntwmax, nlmax);
    return 0;
}

void pv_from_temlayers(float FWMULT, int32_t& NP, std::span<float> FPR) {
    using namespace tem_data;
    make_room(NTWMAX, NL);
    NP = NL;
    std::fill(FPR.begin(), FPR.end(), 0.0f);
    std::fill(FPR0.begin(), FPR0.end(), kMissing);

    const float root = std::sqrt(FWMULT);
    const float dp = ivx_data::dpWeight;
    const float dz = ivx_data::dzWeight;
    std::array<float, MXLAYER> d{};

    NRDP = NL;
    std::fill(IRDP.begin(), IRDP.end(), 0);
    std::fill(JRDP.begin(), JRDP.end(), 0);
    std::fill(FRDP.begin(), FRDP.end(), 0.0f);
    for (int32_t j = 1; j <= NL; ++j) {
        const std::size_t l = ix(j);
        const float p = fclamp_lnsig(-std::log(FRES[l]));
        FP0[l] = fclamp_lnsig(-std::log(FRES0[l]));
        FPR[l] = p - FP0[l];
        IRDP[l] = j;
        JRDP[l] = j;
        FRDP[l] = root * std::fabs(dp / std::log(1.0f + FRERR0[l] / 100.0f));
        d[l] = std::sqrt(FWMULT * FDZW[l]) * dz;
    }
    KRDP = NL;

    KRDZ = 0;
    std::fill(IRDZ.begin(), IRDZ.end(), 0);
    std::fill(JRDZ.begin(), JRDZ.end(), 0);
    std::fill(FRDZ.begin(), FRDZ.end(), 0.0f);
    auto add_dz = [](int32_t row, int32_t col, float value) {
        const std::size_t t = static_cast<std::size_t>(KRDZ++);
        IRDZ[t] = row;
        JRDZ[t] = col;
        FRDZ[t] = value;
    };
    for (int32_t t = 1; t <= NL - 1; ++t) {
        add_dz(t, t, d[ix(t)]);
        add_dz(t, t + 1, -d[ix(t)]);
    }

    NOFFZZ = NL - 2;
    KRDZZ = 0;
    std::fill(IRDZZ.begin(), IRDZZ.end(), 0);
    std::fill(JRDZZ.begin(), JRDZZ.end(), 0);
    std::fill(FRDZZ.begin(), FRDZZ.end(), 0.0f);
    auto add_dzz = [](int32_t row, int32_t col, float value) {
        const std::size_t t = static_cast<std::size_t>(KRDZZ++);
        IRDZZ[t] = row;
        JRDZZ[t] = col;
        FRDZZ[t] = value;
    };
    for (int32_t b = 2; b <= NL - 1; ++b) {
        const float above = d[ix(b - 1)], here = d[ix(b)];
        const float s = std::sqrt((above * above + here * here) * 0.5f);
        add_dzz(b, b - 1, -s);
        add_dzz(b, b, 2.0f * s);
        add_dzz(b, b + 1, -s);
    }
}

void dv_from_temdata(int32_t NP, int32_t& NDR, std::span<float> FDR) {
    using tem_data::NTW;
    make_room(NTW, NP);
    NTWDATA = NTW;
    NDR = NTW + 3 * NP - 3;
    std::fill(FDR.begin(), FDR.end(), 0.0f);
    for (int32_t i = 1; i <= NTW; ++i) {
        const std::size_t w = ix(i);
        FDOBS[w] = fasinh(1.0E12f * tem_data::FVOBS[w]);
        FWD[w] = 1.0f / std::log(tem_data::FVERR[w] / 50.0f + 1.0f);
        FDOBS[w] = FDOBS[w] * FWD[w];
    }
    for (int32_t k = NTW + 1; k <= NTW + 3 * NP - 3; ++k) {
        FDOBS[ix(k)] = 0.0f;
        FWD[ix(k)] = 1.0f;
    }
}

int32_t pv_to_temlayers(int32_t NP, std::span<const float> FPR) {
    using namespace tem_data;
    int32_t status = 0;
    if (NP != NL) {
        log_file::sError[0] = "PV_to_TEMLayers.ERROR:";
        log_file::sError[1] = "NP=" + std::to_string(NP) + " /= NL=" + std::to_string(NL);
        log_file::logerr(2);
        stop_program(1);
    }
    for (int32_t j = 1; j <= NL; ++j) {
        const std::size_t l = ix(j);
        float v = FPR[l] + FP0[l];
        if (v < FLNSIGMIN || v > FLNSIGMAX) {
            v = std::max(FLNSIGMIN, std::min(v, FLNSIGMAX));
            status = j;
        }
        FRES[l] = std::exp(-v);
    }
    // Its one failure, no sounding loaded, is reported where it happens; the
    // working layers set here stand either way.
    (void)unload_tem_layers();
    return status;
}

void dv_to_temdata(int32_t NDR, std::span<const float> FDR) {
    for (int32_t k = 1; k <= NDR; ++k) FDCALC[ix(k)] = FDR[ix(k)] + FDOBS[ix(k)];
    for (int32_t i = 1; i <= tem_data::NTW; ++i) {
        const std::size_t w = ix(i);
        // A window the forward model could not compute has no model value.
        tem_data::FVMOD[w] = tem_dbdt::forward_model().BNOTCOMPUTED[w] ? kMissing : 1.0E-12f * std::sinh(FDCALC[w] / FWD[w]);
    }
    // Its failures (no sounding loaded, a window count out of range) are
    // reported where they happen; the working response set here stands.
    (void)tem_data::unload_tem_sounding();
}

void reset() {
    for (auto* v : {&FP0, &FPR0, &FDCALC, &FDOBS, &FWD, &FRDP, &FRDZ, &FRDZZ, &FDVDSAV}) v->clear();
    for (auto* v : {&IRDP, &JRDP, &IRDZ, &JRDZ, &IRDZZ, &JRDZZ}) v->clear();
    NPMAX = NDRMAX = NTWMAX = NTWDATA = 0;
    NRDP = KRDP = KRDZ = KRDZZ = NOFFZZ = 0;
    ITERJAC = 0;
    BJACHALF = false;
}

}  // namespace inv_data
