/*
 * Fits layered earth models to the soundings of a line segment. The line driver picks and orders
 * the stations, counts the random draws they will use, then runs the station inversions as jobs
 * whose results are unpacked into the run's model list. A station inversion repeats a damped
 * least-squares fit from several starts, keeps one pass as the result and takes parameter errors
 * from the scatter of the passes. Residuals, Jacobian and plot records all work through the one
 * station state in run_state, so whichever forward run came last decides what that state holds.
 */
#include "inloop_inversion/pyl_inv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/side_by_side.h"
#include "common/small_functions.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "inloop_inversion/inv_math.h"
#include "inloop_inversion/minpackr4.h"
#include "inloop_inversion/pyl_data.h"
#include "inloop_inversion/pyl_fwd1d.h"
#include "inloop_inversion/run_state.h"
#include "kit/kit.h"

namespace inloop_inversion::pyl_inv {

namespace shared = ::ivx_data;

namespace {

// The minimiser takes this and fStepTol in the places of MINPACK's ftol and xtol, relative
// tolerances that end a pass. Both are coarse, so a pass stops once progress slows.
constexpr float fReduction = 0.2f;
constexpr float fStepTol = 0.01f;
// Half the width of the restart interval in units of fLogErr: a new start lies from -2 to just
// under +2 of them around the start model.
constexpr float fHalfWidth = 2.0f;

std::string station_text(double d, std::string_view fmt) {
    return str_util::str_write_r8(d, fmt);
}

// The squares are summed in double so that many small terms are not lost in float. An empty span
// gives 0 rather than a division by zero.
float rms_of(std::span<const float> v) {
    double s = 0.0;
    for (float x : v) s += static_cast<double>(x) * x;
    return v.empty() ? 0.0f : static_cast<float>(std::sqrt(s / static_cast<double>(v.size())));
}

// The model of pr evaluated; its asinh-scaled data misfits into r(1..NTW);
// returns their sum of squares.
double data_residuals(run_state& run, int32_t n, std::span<const float> pr, std::span<float> r) {
    auto& st = run.pyl_data;
    // The order matters: pylfwd reads layers from the station state, not from pr, and leaves its
    // window values in st.Vcalc for the loop below.
    pyl_data::pyl_from_pr(st, n, pr.data());
    int32_t ier = 0;
    pyl_fwd1d::pylfwd(run, ier);
    double s = 0.0;
    for (int32_t k = 0; k < st.NTW; ++k) {
        const auto q = static_cast<std::size_t>(k);
        // The asinh scale is nearly linear for small values and logarithmic for large ones, and it
        // accepts negative values, which a logarithm would not. A Vcalc of 1e-9 becomes asinh(1) =
        // 0.881. Dobs and Derr must be on this same scale.
        st.Dcalc[q] = fasinh(1.0E9f * st.Vcalc[q]);
        r[q] = (st.Dcalc[q] - st.Dobs[q]) / st.Derr[q];
        s += static_cast<double>(r[q]) * r[q];
    }
    return s;
}

// After a pass the observer shows the plot list; a worker of a run side by
// side records it, and the program shows it when it replays the station.
int32_t show_pass(const run_state& run, int32_t n, std::span<const ivx_data::hm1d> entries, line_position at) {
    // A recording worker returns 0 here whatever the observer would say, so it runs through all
    // its passes. A close request can come only when the program replays the record.
    if (side_by_side::recording()) {
        side_by_side::packer p;
        // The replay handler reads in this same order: n, the position, then n entries. n must
        // therefore equal the number of entries packed, and a change here needs the same change
        // there.
        p.put(n).put(at);
        for (const auto& e : entries) p.put(e);
        side_by_side::record(side_by_side::inloop_pass, std::move(p.bytes));
        return 0;
    }
    const auto& observer = run.pyl_inv.observer;
    return observer ? observer(n, entries, at) : 0;
}

// The passes the workers of a line recorded, shown in the run while its
// soundings are done side by side.
class replays {
public:
    explicit replays(const run_state& run) {
        // The handler holds a reference to run, so run must outlive this object.
        side_by_side::on_replay(side_by_side::inloop_pass, [&run](std::string_view payload) {
            side_by_side::unpacker u(payload);
            const auto n = u.get<int32_t>();
            const auto at = u.get<line_position>();
            std::vector<ivx_data::hm1d> entries;
            for (int32_t i = 0; i < n && u.ok(); ++i) entries.push_back(u.get<ivx_data::hm1d>());
            // A record that ends too early is dropped without being shown and does not stop the
            // line.
            if (!u.ok()) return 0;
            return show_pass(run, n, entries, at) == 3 ? 3 : 0;
        });
    }
    // Putting back an empty handler ends the use of the captured run. Copying is deleted because a
    // destroyed copy would remove the handler while the original still needs it.
    ~replays() { side_by_side::on_replay(side_by_side::inloop_pass, {}); }
    replays(const replays&) = delete;
    replays& operator=(const replays&) = delete;
};

// Sounding i (1-based) and its start model into the station state: status 0
// when it can be inverted.
int32_t load_station(::ivx_data::control_file& cf, ivx_data::models& md, pyl_data::station& st, int32_t i) {
    int32_t ist = 0;
    pyl_data::pyl_from_htrn(cf, st, i, cf.hTrn[static_cast<std::size_t>(i - 1)], ist);
    // The start model is read only after the sounding itself has loaded, so the first failure is
    // the status returned.
    if (ist == 0) pyl_data::pyl_from_hm1d(cf, st, md.hL1D[static_cast<std::size_t>(i - 1)], ist);
    return ist;
}

}  // namespace

void set_pass_observer(run_state& run, pass_observer obs) { run.pyl_inv.observer = std::move(obs); }

// Reseeding restarts the sequence from its beginning; two runs with the same seed and the same
// stations draw the same restarts.
void set_seed(run_state& run, uint32_t seed) { run.pyl_inv.rng.seed(seed); }

// The 24 bits left by the shift fit a float exactly, so no rounding can bring the result up to 1:
// the largest is 1 - 2^-24. A raw draw of 0x80000000 gives 0.5. Exactly one generator step is used
// per call, and the line driver's draw count relies on that.
float draw_uniform(run_state& run) { return static_cast<float>(run.pyl_inv.rng() >> 8) * 0x1.0p-24f; }

// fvec needs NTW + n places: the data misfits come first and the damping rows follow. With 20
// windows and 5 parameters the damping fills indices 20 to 24.
void pyl_lmdfwd(run_state& run, int32_t /*m*/, int32_t n, std::span<const float> pr, std::span<float> fvec, int32_t& flag) {
    auto& st = run.pyl_data;
    auto& last_n = run.pyl_inv.last_n;
    auto& last_pr = run.pyl_inv.last_pr;
    flag = 0;
    double s = data_residuals(run, n, pr, fvec);
    // Remembers which parameters the station state now belongs to, so that pyl_lmdjac can skip a
    // forward run. The clamp keeps the copy inside last_pr.
    last_n = std::clamp(n, 0, MPAR);
    std::copy_n(pr.begin(), last_n, last_pr.begin());
    for (int32_t j = 0; j < n; ++j) {
        const auto q = static_cast<std::size_t>(st.NTW + j);
        // Since pr is an offset from fPar0, this row pulls the fit back towards the start model.
        // Its square is the weight times the offset squared: weight 4 and offset 0.5 give a row of
        // 1, adding 1 to the sum.
        fvec[q] = pr[static_cast<std::size_t>(j)] * std::sqrt(st.fParWgt[static_cast<std::size_t>(j)]);
        s += static_cast<double>(fvec[q]) * fvec[q];
    }
    st.fRMS = static_cast<float>(std::sqrt(s / std::max(1, n + st.NTW)));
}

// Fills the matrix in the row order of pyl_lmdfwd, with derivatives taken at the model held in the
// station state.
void pyl_lmdjac(run_state& run, int32_t m, int32_t n, std::span<const float> pr, minpack::mat_view fjac, int32_t& flag) {
    const auto& st = run.pyl_data;
    const auto& inv = run.pyl_inv;
    // The whole matrix is cleared first because parameters that are held or have no layer get no
    // data entries below, and the damping block is written only on its diagonal.
    for (int32_t j = 1; j <= fjac.cols(); ++j)
        for (int32_t i = 1; i <= fjac.ld(); ++i) fjac(i, j) = 0.0f;
    // The comparison is exact, and it covers only the offsets: equal pr at another station means
    // another model. inv_stn_to_l1d begins with a residual evaluation of its own station, so a
    // match always refers to that station.
    if (n != inv.last_n || !std::equal(pr.begin(), pr.begin() + n, inv.last_pr.begin())) {
        std::vector<float> f(static_cast<std::size_t>(std::max(m, st.NTW + n)));
        int32_t fl = 0;
        pyl_lmdfwd(run, m, n, pr, f, fl);
    }
    pyl_fwd1d::dv_table dthk{}, dsig{};
    int32_t ier = 0;
    pyl_fwd1d::pyldvds(run, dthk, dsig, ier);
    if (ier != 0) {
        flag = -1;
        return;
    }
    // A parameter held at a bound of pyl_from_pr moves nothing.
    const auto column = [&](int32_t k, float lo, float hi, const std::array<float, pyl_data::MTW>& dv) {
        // Parameter indices are 1-based, and one outside 1..n has no column. Entries are assigned,
        // not added, so an index must belong to one thickness or one conductivity only.
        if (k < 1 || k > n) return;
        const float v = st.fPar0[static_cast<std::size_t>(k - 1)] + pr[static_cast<std::size_t>(k - 1)];
        if (v < lo || v > hi) return;
        for (int32_t i = 1; i <= st.NTW && i <= fjac.ld(); ++i) {
            const auto w = static_cast<std::size_t>(i - 1);
            const float x = 1.0E9f * st.Vcalc[w];
            // Chain rule for the scaled misfit: the derivative of asinh(x) is 1/sqrt(x^2 + 1).
            // With Vcalc = 1e-9, x is 1 and the raw derivative is divided by 1.414 and by Derr.
            // Any change of the scaling in data_residuals must be repeated here.
            fjac(i, k) = 1.0E9f * dv[w] / std::sqrt(x * x + 1.0f) / st.Derr[w];
        }
    };
    for (int32_t j = 0; j < st.NLayer; ++j) {
        const auto q = static_cast<std::size_t>(j);
        // The last layer is the basement and has no thickness to differentiate.
        if (j < st.NLayer - 1) column(st.iThkPar[q], -2.3f, 9.2f, dthk[q]);
        column(st.iSigPar[q], -11.5f, 2.3f, dsig[q]);
    }
    for (int32_t k = 1; k <= n && st.NTW + k <= fjac.ld(); ++k)
        fjac(st.NTW + k, k) = std::sqrt(st.fParWgt[static_cast<std::size_t>(k - 1)]);
}

// Costs a forward run and leaves the station state at pr. m must be the number of data plus n,
// since the misfit is taken over the damping rows too.
void pr_to_hm1d(run_state& run, int32_t m, int32_t n, std::span<const float> pr, ivx_data::hm1d& rec) {
    const auto& st = run.pyl_data;
    int32_t flag = 0;
    // The residuals go to a buffer of their own, so the minimiser's fvec is not disturbed.
    auto v = std::span(run.pyl_inv.w.fvecPlot).first(static_cast<std::size_t>(m));
    pyl_lmdfwd(run, m, n, pr, v, flag);
    rec.iTrn = st.kTrn;
    rec.fMisfit = rms_of(v);
    rec.NLayer = st.NLayer;
    const float u = pyl_data::length_factor(run.cf);
    for (int32_t j = 0; j < st.NLayer; ++j) {
        const auto q = static_cast<std::size_t>(j);
        rec.fRes[q] = 1.0f / st.fSig[q];
        rec.fThk[q] = st.fThk[q] / u;
    }
    rec.NTW = st.NTW;
    for (int32_t k = 0; k < st.NTW; ++k) {
        const auto q = static_cast<std::size_t>(k);
        rec.fTime[q] = 1000.0f * st.TWCenter[q];
        // Windows the forward model marked as not computed go out as missing, although their
        // values did take part in the misfit.
        rec.fCalc[q] = st.bVcalcNoisy[q] ? ivx_data::fMissing : pyl_data::to_file_unit(run.cf, st.Vcalc[q]);
    }
}

// Needs the sounding and its layer model loaded in the station state. On success the state holds
// the model of the chosen pass, ready to be copied out, with the scatter of the passes in fParErr.
void inv_stn_to_l1d(run_state& run, int32_t& status) {
    auto& st = run.pyl_data;
    auto& w = run.pyl_inv.w;
    auto& budget = run.pyl_inv.budget;
    status = 0;
    int32_t NP = 0, ND = 0, ist = 0;
    pyl_data::pyl_initialize_p0(st, NP, w.fLogErr, w.fLo, w.fHi, ist);
    if (ist != 0) {
        status = 1;
        return;
    }
    std::array<float, MPAR> pr{};
    pyl_data::pyl_initialize_dobs(st, ND);
    const int32_t m = NP + ND;
    const auto spr = std::span(pr).first(static_cast<std::size_t>(NP));
    const auto fvec = std::span(w.fvec).first(static_cast<std::size_t>(m));
    // The offsets are still zero, so plot entry 0 is the start model itself.
    pr_to_hm1d(run, m, NP, spr, w.plot[0]);

    // The minimiser's Jacobian comes from the forward model's derivatives;
    // a pass spends no more than a difference Jacobian would have let it.
    const minpackr4::fcn_t fcn = [&run, &budget](int32_t mm, int32_t nn, std::span<const float> x, std::span<float> f,
                                                 int32_t& flag) {
        ++budget.used;
        pyl_lmdfwd(run, mm, nn, x, f, flag);
    };
    const minpackr4::jac_t jac = [&run, &budget](int32_t mm, int32_t nn, std::span<const float> x, minpack::mat_view j,
                                                 int32_t& flag) {
        budget.used += nn;
        // The cost is charged before the work, and the negative flag ends the pass by MINPACK's
        // convention. With 5 parameters the limit is 32 * 6 = 192; at one evaluation per Jacobian
        // a round costs 6, so 32 Jacobians are allowed and the 33rd is refused.
        if (budget.used > budget.limit) {
            flag = -1;
            return;
        }
        pyl_lmdjac(run, mm, nn, x, j, flag);
    };
    std::array<int32_t, MPAR> ipvt{};
    std::vector<float> fjac(static_cast<std::size_t>(m) * static_cast<std::size_t>(std::max(NP, 1)));
    for (int32_t p = 0; p < NPASS; ++p) {
        st.NFwdCall = 0;
        int32_t info = 0;
        if (NP > 0) {
            budget = {32 * (NP + 1), 0};
            std::array<float, MPAR> diag{};
            std::fill_n(diag.begin(), NP, 1.0f);
            int32_t nfev = 0, njev = 0;
            minpackr4::lmder(fcn, jac, m, NP, spr, std::span(diag).first(static_cast<std::size_t>(NP)), fvec,
                             minpack::mat_view(fjac, m, NP), fReduction, fStepTol, 0.0f, budget.limit, 1, 100.0f,
                             0, info, nfev, njev, ipvt);
        } else {
            // Nothing to fit: the pass is the start model and its misfit.
            int32_t flag = 0;
            pyl_lmdfwd(run, m, NP, spr, fvec, flag);
        }
        w.rms[static_cast<std::size_t>(p)] = rms_of(fvec);
        // The minimiser's last evaluation may have been a rejected trial, so the model is run
        // again at the point the pass ended on.
        pr_to_hm1d(run, m, NP, spr, w.plot[static_cast<std::size_t>(p + 1)]);
        status = show_pass(run, p + 2, std::span<const ivx_data::hm1d>(w.plot.data(), static_cast<std::size_t>(p + 2)),
                           run.pyl_inv.position);
        // Leaves before this pass is stored and before its restart is drawn; fParErr is not
        // computed.
        if (status == 3) return;
        for (int32_t k = 0; k < NP; ++k) {
            const auto q = static_cast<std::size_t>(k);
            // The result must be saved before pr is overwritten with the next start.
            w.pass[static_cast<std::size_t>(p)][q] = pr[q];
            const float r = draw_uniform(run);
            // A draw of 0.75 with fLogErr 0.5 gives 0.25 * 2 * 2 * 0.5 = 0.5. The last pass draws
            // as well, though no pass uses that start: the line driver counts NPASS draws per
            // parameter.
            pr[q] = (r - 0.5f) * 2.0f * fHalfWidth * w.fLogErr[q];
        }
    }

    std::array<int32_t, NPASS> order{};
    sort_util::insertsort_r4(NPASS, w.rms, order);
    // The sort numbers the passes from 1, so a first entry of 3 means w.pass[2].
    const auto b = static_cast<std::size_t>(order[0] - 1);
    for (int32_t k = 0; k < NP; ++k) pr[static_cast<std::size_t>(k)] = w.pass[b][static_cast<std::size_t>(k)];
    int32_t flag = 0;
    // The station state still holds the last pass; this run brings layers, window values and fRMS
    // to the chosen one.
    pyl_lmdfwd(run, m, NP, spr, fvec, flag);

    // The added 1 keeps the scale above zero even for a perfect fit.
    const float s = 1.0f + w.rms[b];
    for (int32_t k = 0; k < NP; ++k) {
        const auto q = static_cast<std::size_t>(k);
        double sw = 0.0, swp = 0.0;
        std::array<double, NPASS> wt{};
        for (std::size_t p = 0; p < NPASS; ++p) {
            const double r = w.rms[p] / s;
            // Passes that fit badly hardly count. With a best rms of 1 the scale is 2: that pass
            // weighs 1/(1 + 0.5^4) = 0.94, one with rms 2 weighs 0.5 and one with rms 6 only 1/82.
            wt[p] = 1.0 / (1.0 + r * r * r * r);
            sw += wt[p];
            swp += wt[p] * w.pass[p][q];
        }
        const double mean = swp / sw;
        double num = 0.0, den = 0.0;
        for (std::size_t p = 0; p < NPASS; ++p) {
            const double d = w.pass[p][q] - mean;
            num += wt[p] * wt[p] * d * d;
            den += wt[p] * wt[p];
        }
        // The weighted spread of the passes about their mean. It is 0 when all passes end at the
        // same value, so it measures how far the result depends on the start, not the noise of the
        // data.
        st.fParErr[q] = static_cast<float>(std::sqrt(num / den));
    }
    log_file::logtext_reset();
    log_file::logtext(" ");
    log_file::logtext("Inversion complete");
}

void inv_line_segment_to_l1d(run_state& run, int32_t& status) {
    auto& st = run.pyl_data;
    auto& inv = run.pyl_inv;
    auto& noise = run.pyl_fwd1d.noise;
    status = 0;
    std::vector<int32_t> segment;
    for (int32_t i = 1; i <= run.cf.NTrn; ++i) {
        const double dStn = run.cf.hTrn[static_cast<std::size_t>(i - 1)].DSRX;
        // Both ends of the segment are included. The list holds 1-based sounding numbers of the
        // file, while the jobs count positions k in this list.
        if (st.dStnBeg <= dStn && dStn <= st.dStnEnd) segment.push_back(i);
    }
    // The stations in their order along the line, whatever the file's: a
    // line surveyed from the other end gets the same random starts at each
    // station, and so the same models.
    std::stable_sort(segment.begin(), segment.end(), [&](int32_t a, int32_t b) {
        return run.cf.hTrn[static_cast<std::size_t>(a - 1)].DSRX < run.cf.hTrn[static_cast<std::size_t>(b - 1)].DSRX;
    });
    const auto n = static_cast<int32_t>(segment.size());
    if (n == 0) return;
    const int32_t workers = side_by_side::workers_for(n);
    std::string why;
    const auto lost = [&] {
        log_file::sError[0] = "ERROR: " + why + ".";
        log_file::sError[1] = "The layered models of the segment are not stored.";
        log_file::logerr(2);
        status = 1;
    };

    // The random starts continue one sequence along the line: a station
    // begins where the stations before it left off, the draws of each
    // (one per free parameter and pass) counted first. The counting logs
    // nothing: the inversion loads each station again.
    const std::mt19937 start = inv.rng;
    // Entry k is the number of draws made by the first k stations, and the last entry is the
    // total. If three stations have 5 free parameters, a failed load and 3 free parameters, the
    // entries are 0, 40, 40, 64.
    std::vector<uint64_t> draws_before(static_cast<std::size_t>(n) + 1, 0);
    side_by_side::job count;
    count.run = [&](int32_t k) {
        // Uses the same two set-up steps as the inversion, so a station that will be skipped there
        // counts no draws here.
        int32_t NP = 0, ist = load_station(run.cf, run.md, st, segment[static_cast<std::size_t>(k - 1)]);
        if (ist == 0) pyl_data::pyl_initialize_p0(st, NP, inv.w.fLogErr, inv.w.fLo, inv.w.fHi, ist);
        side_by_side::forget_record();
        return side_by_side::packer().put(static_cast<uint64_t>(ist == 0 ? NPASS * NP : 0)).bytes;
    };
    count.take = [&](int32_t k, std::string_view r) {
        const auto q = static_cast<std::size_t>(k);
        // Builds on the entry before it, so results must be taken in ascending k.
        draws_before[q] = draws_before[q - 1] + side_by_side::unpacker(r).get<uint64_t>();
    };
    if (side_by_side::run(n, workers, count, why) != 0) return lost();

    side_by_side::job invert;
    invert.run = [&](int32_t k) {
        const int32_t i = segment[static_cast<std::size_t>(k - 1)];
        const auto q = static_cast<std::size_t>(i - 1);
        const double dStn = run.cf.hTrn[q].DSRX;
        // Starts from the saved generator and not from its current state, because a process may
        // have inverted other stations before this one.
        inv.rng = start;
        inv.rng.discard(draws_before[static_cast<std::size_t>(k - 1)]);
        inv.position = {k, n};
        log_file::logtext_reset();
        log_file::logtext("Sounding " + std::to_string(k) + " of " + std::to_string(n));
        log_file::logtext("Inverting data from station " + station_text(dStn, "(F12.2)"));
        const pyl_fwd1d::noise_tally before = noise;
        int32_t ist = load_station(run.cf, run.md, st, i);
        if (ist == 0) inv_stn_to_l1d(run, ist);
        const int32_t inverted = ist == 0 ? 1 : 0;
        if (inverted) pyl_data::pyl_to_hm1d(run.cf, st, run.md.hL1D[q], ist);
        if (ist != 0) log_file::logtext("Station " + station_text(dStn, "(F12.2)") + " skipped.");
        // The program's count takes the station's runs, wherever it ran.
        const int32_t noisy = noise.runs - before.runs;
        // The tally is put back so that a station run in the program's own process is not counted
        // twice. If it went from 3 to 5, it returns to 3 here and take adds the 2.
        noise = before;
        // take unpacks these three values in the same order and with the same types.
        return side_by_side::packer().put(inverted).put(run.md.hL1D[q]).put(noisy).bytes;
    };
    invert.take = [&](int32_t k, std::string_view r) {
        const int32_t i = segment[static_cast<std::size_t>(k - 1)];
        side_by_side::unpacker u(r);
        const auto inverted = u.get<int32_t>();
        const auto rec = u.get<ivx_data::hm1d>();
        const auto noisy = u.get<int32_t>();
        // An incomplete result leaves the stored model as it was.
        if (!u.ok()) return;
        run.md.hL1D[static_cast<std::size_t>(i - 1)] = rec;
        // NL1D is the highest sounding number inverted, not a count: inverting only sounding 7
        // makes it at least 7.
        if (inverted) run.md.NL1D = std::max(run.md.NL1D, i);
        if (noisy > 0) {
            noise.runs += noisy;
            noise.soundings.insert(i);
        }
    };
    // The window stays painted while the workers compute (input waits in
    // the queue for the replays' polls).
    invert.wait = [] { kit::wait_serving(1); };
    int32_t s = 0;
    {
        // The handler exists just for this block, so it is removed before the position and the
        // generator are reset.
        const replays replay(run);
        s = side_by_side::run(n, workers, invert, why);
    }
    inv.position = {};
    // The program itself goes on where the line left off.
    inv.rng = start;
    // Moves past the draws of the whole segment, also when it was closed early, so the next use of
    // the sequence does not depend on where the line stopped.
    inv.rng.discard(draws_before.back());
    if (s == 3) status = 3;
    else if (s != 0) lost();
}

// ---- Beside the working path -------------------------------------------------

void pylmodeldr(run_state& run, int32_t n, std::span<const float> pr, int32_t /*m*/, std::span<float> d) {
    auto& st = run.pyl_data;
    const double s = data_residuals(run, n, pr, d);
    // Only data misfits enter this rms, so it divides by the window count without the parameters.
    // Unlike pyl_lmdfwd it does not update last_pr.
    st.fRMS = static_cast<float>(std::sqrt(s / std::max(1, st.NTW)));
}

void inv_stn_to_l1d0(run_state& run, int32_t& status) {
    auto& st = run.pyl_data;
    auto& w = run.pyl_inv.w;
    status = 0;
    int32_t NP = 0, ND = 0, ist = 0;
    pyl_data::pyl_initialize_p0(st, NP, w.fLogErr, w.fLo, w.fHi, ist);
    // Without a free parameter this method gives up, whereas inv_stn_to_l1d then returns the start
    // model.
    if (ist != 0 || NP < 1) {
        status = 1;
        return;
    }
    pyl_data::pyl_initialize_dobs(st, ND);
    std::array<float, MPAR> pr{};
    std::vector<float> d(static_cast<std::size_t>(ND)), A(static_cast<std::size_t>(ND * NP));
    log_file::logtext(" ");
    log_file::logtext("Inverting station " + station_text(st.dStation, "(F14.1)") + " with RR_Inverse");
    log_file::logtext(" ");
    log_file::logtext(" Restart, InvResidual, NFwdEval");
    const auto spr = std::span(pr).first(static_cast<std::size_t>(NP));
    const inv_math::resid_t fwd = [&run](int32_t n, std::span<const float> x, int32_t mm, std::span<float> dd) {
        pylmodeldr(run, n, x, mm, dd);
    };
    for (int32_t p = 0; p < NPASS; ++p) {
        st.NFwdCall = 0;
        float rms = 0.0f;
        inv_math::rr_inverse(run.inv_math, fwd, 32, NP, spr, std::span<const float>(st.fParWgt).first(spr.size()), ND, d,
                             inv_math::mat_view(A, ND, NP), rms, ist);
        w.rms[static_cast<std::size_t>(p)] = rms;
        for (int32_t k = 0; k < NP; ++k) {
            const auto q = static_cast<std::size_t>(k);
            w.pass[static_cast<std::size_t>(p)][q] = pr[q];
            // Restarts cover the whole range fLo to fHi, shifted by fPar0 because pr is an offset.
            // With limits -4 and 0, fPar0 -2 and a draw of 0.25, pr is -1 and the parameter -3.
            pr[q] = (w.fLo[q] - st.fPar0[q]) + draw_uniform(run) * (w.fHi[q] - w.fLo[q]);
        }
        log_file::logtext(fortran_format::write("(I8,1P,G14.5,I8)", {p + 1, rms, st.NFwdCall}).value_or(""));
    }
    std::array<int32_t, NPASS> order{};
    sort_util::insertsort_r4(NPASS, w.rms, order);
    const auto b = static_cast<std::size_t>(order[0] - 1);
    for (int32_t k = 0; k < NP; ++k) pr[static_cast<std::size_t>(k)] = w.pass[b][static_cast<std::size_t>(k)];
    pyl_data::pyl_from_pr(st, NP, pr.data());
    int32_t ier = 0;
    pyl_fwd1d::pylfwd(run, ier);
    log_file::logtext(" ");
    log_file::logtext(" *** Best inversion model ***");
    pyl_data::trackmod(st, static_cast<int32_t>(b + 1), 0, NP, pr.data(), w.rms[b]);
}

// Condenses a model of many layers into at most 8 groups, overwriting the station's layers.
// Boundaries go where the conductivity step between neighbouring layers is a local extreme. Fewer
// than 4 layers give status 1 and leave the model alone.
void pyl_starting_model0(pyl_data::station& st, int32_t& status) {
    status = 0;
    const int32_t NL = st.NLayer;
    if (NL < 4) {
        status = 1;
        return;
    }
    std::array<float, pyl_data::MLAYER> d{};
    for (int32_t j = 0; j < NL - 1; ++j) d[static_cast<std::size_t>(j)] = st.fSig[static_cast<std::size_t>(j + 1)] - st.fSig[static_cast<std::size_t>(j)];
    std::array<float, 8> fBottom{}, fSigG{};
    int32_t ng = 0, jFirst = 0;
    float fDepth = st.fThk[0];
    // A group's conductivity is the thickness-weighted geometric mean of its layers.
    const auto group_sigma = [&](int32_t j0, int32_t j1) {
        double st_ = 0.0, sl = 0.0;
        for (int32_t j = j0; j <= j1; ++j) {
            const auto q = static_cast<std::size_t>(j);
            sl += st.fThk[q] * std::log(st.fSig[q]);
            st_ += st.fThk[q];
        }
        return static_cast<float>(std::exp(sl / st_));
    };
    // Stopping at 7 boundaries keeps a place for the closing group. At the last j, the step below
    // the basement reads as the 0 that d was initialised with.
    for (int32_t j = 1; j < NL - 1 && ng < 7; ++j) {
        fDepth += st.fThk[static_cast<std::size_t>(j)];
        const float a = d[static_cast<std::size_t>(j - 1)], c = d[static_cast<std::size_t>(j)], e = d[static_cast<std::size_t>(j + 1)];
        // Conductivities 1, 1, 5, 5, 5 have steps 0, 4, 0, 0. At j = 1 the 4 exceeds both
        // neighbours, so the first group ends under the second layer. The comparisons are strict,
        // so equal neighbouring steps make no boundary.
        if ((a < c && c > e) || (a > c && c < e)) {
            fBottom[static_cast<std::size_t>(ng)] = fDepth;
            fSigG[static_cast<std::size_t>(ng)] = group_sigma(jFirst, j);
            ++ng;
            jFirst = j + 1;
        }
    }
    fBottom[static_cast<std::size_t>(ng)] = 1.0E6f;
    // The basement is left out of the mean, having no thickness to weigh it by. It gives the value
    // alone when the last boundary lies directly above it.
    fSigG[static_cast<std::size_t>(ng)] = jFirst <= NL - 2 ? group_sigma(jFirst, NL - 2) : st.fSig[static_cast<std::size_t>(NL - 1)];
    ++ng;
    st.NLayer = ng;
    for (int32_t i = 0; i < ng; ++i) {
        const auto q = static_cast<std::size_t>(i);
        st.fSig[q] = fSigG[q];
        // Bottom depths become thicknesses: bottoms of 30 and 1e6 give 30 and 999970. The groups
        // were built in separate arrays, so overwriting the layers here loses nothing still
        // needed.
        st.fThk[q] = fBottom[q] - (i > 0 ? fBottom[q - 1] : 0.0f);
        st.fSigErr0[q] = st.fThkErr0[q] = 2.3f;
    }
}

}  // namespace inloop_inversion::pyl_inv
