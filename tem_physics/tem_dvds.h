// The layered-earth forward model of the engine: per-sounding set-up, the
// layered TE kernel and its derivatives, the integration of sampled step
// responses over the transmitter waveform and the time windows, and the
// in-loop, fixed-loop and moving-loop responses with their derivatives with
// respect to the logarithm of each layer's conductivity.
//
// How it is used, for one sounding:
//   1. tem_dvds_allocate prepares the grids, the kept windows and the work
//      tables; it reports which of the caller's windows it kept (the earliest
//      ones are dropped when they begin before the turn-off has ended), and
//      every later call works on the kept windows only.
//   2. For each trial model inl_fwd_vz (in-loop) or fxl_fwd_vxyz (any other
//      array) gives the response of every kept window.
//   3. For a Jacobian inl_dvds_vz or fxl_dvds_vxyz is called for layer 1,
//      which computes the derivative kernels of every layer and their
//      corrections at the receiver, then for layers 2..NL with the same model
//      and receiver, which reuse them.
// Every response is the closed-form response of a half-space with the top
// layer's conductivity plus a numerical correction carrying the layers
// below; a one-layer model has no correction. Under a skin thin against its
// wavelength at the first window the half-space is that of the layer below
// the skin, and the correction carries what the layering adds to it (its
// derivative then goes to that layer).
//
// Units are SI: m, s after the end of the turn-off, S/m, ohm-m; responses are
// dB/dt in T/s per ampere, positive at the centre of the loop, derivatives
// are sigma * dV/dsigma. Windows, layers and array positions are 1-based
// values as in every other module; a span's element [i - 1] holds entry i.
//
// The routines are members of a sounding object, which holds everything the
// set-up decides, the model in use, the work tables and the threads that
// share them: two objects can be computed at once, each on its own threads.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/limits.h"
#include "common/log_file.h"
#include "common/physical_constants.h"
#include "tem_physics/kernel_report.h"

namespace tem_dvds {

inline constexpr int32_t MLAYER = tem_limits::MXLAYER;  // most layers of any model
inline constexpr int32_t MTW = tem_limits::MXTW;        // most kept windows
inline constexpr int32_t MTS = 128;                     // most samples of the time grid
inline constexpr int32_t MTXWF = tem_limits::MXTXWF;    // most waveform points
inline constexpr int32_t MRS = 72;                      // most distance samples
inline constexpr int32_t MF = 250;                      // highest index of the frequency grid (the widest time grid's)
inline constexpr int32_t MKR = 182;                     // highest index of the wavenumber grid

inline constexpr double DMU0 = physical_constants::DMU0;

// ---- the sounding ------------------------------------------------------------------

struct sounding;

namespace core {
// Internal to the loop routines (tem_dvds_loops.cpp): how far a receiver
// lies from the loop, which chooses the grids its fields take.
enum class reach { near, far, wide, distant };
// The layered corrections of the derivatives of every layer. The layer-1 call
// of a Jacobian forms them all at once, its layers and windows shared between
// the threads, and the calls for layers 2..NL that follow with the same
// derivative table, loop, receiver and window count take theirs from here;
// any other call forms its own. Each is formed as the call of its layer would
// form it, so the bits are the same either way.
struct layer_columns {
    enum kind { none, in_loop, fixed_loop, coincident };
    kind of = none;
    uint64_t tables = 0;  // derivative_tables when formed
    float Lx = 0.0f, Ly = 0.0f, x = 0.0f, y = 0.0f;
    int32_t ntw = 0, nl = 0;
    std::vector<std::array<float, 3>> v;  // layer j, window k at (j - 1) ntw + k - 1

    bool hold(const sounding& s, kind k, float Lx_, float Ly_, float x_, float y_, int32_t ntw_, int32_t j) const;
    // Forms every layer's correction by `tables` (the transform of a kernel
    // column into a thread's tables) and `integral` (of those tables); the
    // caller's thread takes layer 1's last window last, so that its tables
    // hold what the layer-1 call would leave.
    template <class Tables, class Integral>
    void form(sounding& s, kind k, float Lx_, float Ly_, float x_, float y_, int32_t ntw_, Tables tables_of,
              Integral integral);
};
// The work tables of one thread of a sounding (tem_dvds_core.h), the terms
// one model shares between them, and the threads (tem_dvds_pool.cpp).
struct thread_tables;
struct model_terms;
struct pool;
struct pool_stop {
    void operator()(pool* p) const;
};
using table = std::array<double, 4 * MRS>;
}  // namespace core

// The lines of one report (an error or a warning), as the program shows them.
using report_lines = tem_physics::report;

// Everything the set-up decides and the routines keep from one call to the
// next: the grids, the kept windows, the model in use, the work tables and
// what was formed from them. Its tem_dvds_allocate builds it; a new
// sounding object is the module as at program start.
struct sounding {
    // Reports go to `report_to` when the program gave one, else they are kept
    // in `reports` for the caller to show.
    sounding();
    explicit sounding(log_file::report_to report_to_);
    ~sounding();
    sounding(sounding&&) noexcept;
    sounding& operator=(sounding&&) noexcept;
    sounding(const sounding&) = delete;
    sounding& operator=(const sounding&) = delete;
    log_file::report_to report_to;
    std::vector<report_lines> reports;

    int32_t NL = 0;                   // layers of the model in use (set by the set-up, then by each model)
    int32_t NTW = 0;                  // kept windows, 0..128
    int32_t NTS = 0;                  // samples of the time grid
    int32_t NF = 0;                   // highest index of the frequency grid
    int32_t NKR = 0;                  // highest index of the wavenumber grid
    int32_t NRS = 0;                  // distance samples
    int32_t NTXWF = 0;                // waveform points
    float FTXFREQ = 0.0f;             // base frequency, Hz
    float FRAMP = 0.0f;               // duration of the turn-off ramp, s
    double TSmin = 0.0, TSmax = 0.0;  // first and last time of the time grid, s
    float Rmin = 0.0f, Rmax = 0.0f, FLNRMIN = 0.0f;  // first and last distance, ln(Rmin)
    double DW1 = 0.0, DWMAX = 0.0;                   // first frequency and the frequency to reach (rad/s)
    float FKRMIN = 0.0f, FKRMAX = 0.0f;              // first wavenumber and the one aimed at (1/m)
    bool BSETUP = false;                             // true after a set-up that succeeded

    // Kept windows, s after the end of the turn-off (entries 1..NTW).
    std::array<float, MTW> FTWB{}, FTWE{};
    // The waveform reversed: times before the end of the turn-off, ascending
    // from 0, and the current (fraction of the peak) at each.
    std::array<float, MTXWF> FTXWFTS{}, FTXWFIS{};
    // Distances FRS(j) = Rmin e^(0.2 (j-1)); each Hankel transform on the
    // caller's thread writes its own output distances into it.
    std::array<float, MRS> FRS{};
    // Angular frequencies DWA(0) = 0, DWA(k) = DW1 e^(0.15 (k-1)); index k is
    // element [k].
    std::array<double, MF + 1> DWA{};
    // Wavenumbers FKRA(0) = 0, FKRA(l) = FKRMIN e^(0.2 (l-1)); element [l].
    std::array<float, MKR + 1> FKRA{};
    // The same wavenumbers in 8 bytes, e^0.2 apart from FKRMIN to the last bit:
    // the kernels are taken at these and the Hankel filters weigh them as that
    // exact geometric grid. At 4 bytes each wavenumber was a part in 1E7 off
    // it, which the early kernels, falling like a Gaussian in k, turn into parts
    // in 1E5 of their values, and the sum for a field 600 m beyond a 400 m loop
    // at 2 us, which cancels to a small part of its terms, into 4.5e-3 of the
    // correction.
    std::array<double, MKR + 1> DKRA{};

    // The model in use: conductivities and thicknesses (entry j at [j - 1]).
    std::array<double, MLAYER> DSIG{}, DTHK{};

    // Work tables of the sounding, sized by the set-up and reused by later
    // set-ups that fit (they are replaced, both together, when any extent is
    // too small). FTEMKR(0:NKRX, 1:NTWX): the window values of the layered
    // correction kernel per wavenumber; FDFDSKR(0:NKRX, 1:NTWX, 1:NLX): their
    // derivatives per layer. The wavenumber index runs fastest. They hold 8
    // bytes: the fields far from the loop are sums of these values that cancel
    // to a part in a thousand, and 4-byte values would leave them a few parts
    // in ten thousand of noise.
    std::vector<double> FTEMKR, FDFDSKR;
    // The response's table for the wavenumbers halfway (in ln k) between those
    // of the grid, FKRA(l) e^0.1 for l = 1..NKR (row 0 unused), filled only for
    // receivers far from the loop: their fields take the wavenumbers on half
    // the grid's step (the time-domain kernels of early windows fall off like a
    // Gaussian in the wavenumber, which the 0.2-step Hankel filters follow only
    // to a part in a thousand some hundreds of metres from the loop). A
    // receiver more than the loop's shorter side from the loop
    // (hs::distant_receiver) takes besides the step responses on half the time
    // grid's step and its dipole fields at distances e^0.05 apart; a loop
    // wider than 20 diffusion lengths of the top layer at the first window
    // takes the halves and those distances for any receiver. Derivatives keep
    // to the grid's wavenumbers and steps: a Jacobian a part in a thousand off
    // there steers an inversion as well, at a fraction of the cost.
    std::vector<double> FTEMKRH;
    int32_t NKRX = 0, NTWX = 0, NLX = 0;  // extents of the work tables; 0 when there are none
    // Largest number of entries the two work tables may take together: a
    // stand-in for the memory of the machine, lowered by tests to reach the
    // allocation failure.
    int64_t MAXTABLEFLOATS = std::numeric_limits<int64_t>::max();

    // After a response (inl_fwd_vz, col_fwd_vz, fxl_fwd_vxyz; not the
    // derivatives): BNOTCOMPUTED[m - 1] is true when window m could not be
    // computed (see kCancelMost below).
    std::array<bool, MTW> BNOTCOMPUTED{};

    // Counts the changes of the derivative table FDFDSKR (every set-up, every
    // call of the step-response routines), so that what was formed from the
    // table can tell whether it still holds.
    uint64_t derivative_tables = 0;
    // The step responses of the response's rows on half the sine filter's
    // step in ln t (see core::kernel_tables).
    bool fine_times = false;
    // The response's halves hold the model of the last tables, formed for
    // forward_reach, when derivative_tables equals forward_halves.
    uint64_t forward_halves = 0;
    core::reach forward_reach = core::reach::near;
    core::layer_columns columns;

    double& ftemkr(int32_t ik, int32_t iw) { return FTEMKR[ik + (NKRX + 1) * (iw - 1)]; }
    double& fdfdskr(int32_t ik, int32_t iw, int32_t j) {
        return FDFDSKR[ik + (NKRX + 1) * ((iw - 1) + NTWX * (j - 1))];
    }
    double& ftemkrh(int32_t ik, int32_t iw) { return FTEMKRH[ik + (NKRX + 1) * (iw - 1)]; }

    // ---- set-up of a sounding -------------------------------------------------

    // Prepares the forward model of one sounding. MLayer: the most layers a
    // model of this sounding may have (1..48; models of more layers are refused
    // later, so the engine passes 48). FRXMIN, FRXMAX: the range of distances
    // the layered correction needs (either order): from loop_range for a
    // receiver, col_range for a coincident or single loop. FTWBEG, FTWEND
    // (1..NTWIN): the windows, s from the window time origin, ascending.
    // FTXWFT0: the window time origin on the waveform's clock; FTXWFT, FTXWFI
    // (1..NTXWF): the waveform, its last point the end of the turn-off.
    // Out: NTWKEPT and ITWKEPT(1..NTWKEPT), the input positions of the windows
    // kept (windows beginning less than 1.0E-7 s after the end of the turn-off
    // are dropped with a warning; they are always the earliest). Returns 0, or 1
    // after a reported error; a sounding with no window left is refused.
    [[nodiscard]] int32_t tem_dvds_allocate(int32_t MLayer, float FRXMIN, float FRXMAX, int32_t NTWIN,
                                            std::span<const float> FTWBEG, std::span<const float> FTWEND, float FTXFREQ,
                                            int32_t NTXWF, float FTXWFT0, std::span<const float> FTXWFT,
                                            std::span<const float> FTXWFI, int32_t& NTWKEPT,
                                            std::span<int32_t> ITWKEPT);

    // Threads that share the wavenumbers of the kernel tables (tem_fwd_layers,
    // tem_dvds_layers) and the windows of the loop routines inside one call:
    // from 1 to 64; by default the machine's cores, at most 8. Every result
    // comes out bit for bit the same for any count.
    void set_threads(int32_t n);
    int32_t threads() const;

    // ---- layered step responses per wavenumber and window -----------------------

    // Checks the model (NLayer 1..48 and within the set-up's layer extent,
    // resistivities 1.0E-4..1.0E6 ohm-m, thicknesses 0.1..99999.9 m above the
    // bottom layer), stores it and fills FTEMKR. ierr 1 after a reported
    // rejection or a failed window integration (the table is then meaningless).
    void tem_fwd_layers(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK, int32_t& ierr);
    // The same checks; fills FDFDSKR for layers 1..NLayer (FTEMKR untouched).
    void tem_dvds_layers(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK, int32_t& ierr);

    // The count of windows marked in BNOTCOMPUTED.
    int32_t windows_not_computed() const;

    // ---- in-loop soundings: vertical response -------------------------------------

    // Loop sides Lx, Ly; receiver at (x, y) in the loop frame; NTW the kept
    // window count. The response is the half-space part in closed form plus the
    // layered correction: the field of the loop's area of vertical dipoles, in
    // rings about the receiver (see loop_range). FVZMOD is cleared over its
    // whole extent, then windows 1..NTW are filled. Returns the status: 0, or 1
    // after a reported error (a window count above the kept count, a rejected
    // model, a failed half-space or window integration).
    [[nodiscard]] int32_t inl_fwd_vz(float Lx, float Ly, float x, float y, int32_t NLayer,
                                     std::span<const float> FLYRRES, std::span<const float> FLYRTHK, int32_t NTW,
                                     std::span<float> FVZMOD);
    // Derivative with respect to ln sigma of layer ILYR; ILYR 1 computes the
    // derivative kernels of every layer (and includes the half-space part).
    [[nodiscard]] int32_t inl_dvds_vz(float Lx, float Ly, float x, float y, int32_t NLayer,
                                      std::span<const float> FLYRRES, std::span<const float> FLYRTHK, int32_t NTW,
                                      int32_t ILYR, std::span<float> FVZMOD);
    // The layered correction of the in-loop response (or of its derivative for
    // layer ILYR), the loop's sides taken as lines of horizontal electric dipoles.
    void hedz_loop_vz(float Lx, float Ly, float x, float y, int32_t NTW, std::span<float> FVZLYR, int32_t& status);
    void hedz_loop_dvzds(float Lx, float Ly, float x, float y, int32_t NTW, int32_t ILYR, std::span<float> FVZLYR,
                         int32_t& status);
    // Hankel transform of window ITW's kernel (or its derivative for layer ILYR)
    // into the vertical dipole field tables FHEDVZ, FHEDVZC, FHEDVZ2 of the
    // caller's thread (tables()).
    void hedz_fwd_fht(int32_t ITW, int32_t& status);
    void hedz_dvds_fht(int32_t ITW, int32_t ILYR, int32_t& status);
    // Vertical correction at the receiver of one side from s = sa to sb at
    // perpendicular coordinate h, and of one unit dipole along +s, from the
    // caller's tables.
    void xseg_lyr_vz(float sa, float sb, float h, float& FVZ);
    void xhed_lyr_vz(float s, float h, float& FVZ);

    // ---- coincident and single loops: the vertical response over the loop's area --

    // The mean of the vertical response over the loop of sides Lx, Ly; arguments
    // and status as for inl_fwd_vz.
    [[nodiscard]] int32_t col_fwd_vz(float Lx, float Ly, int32_t NLayer, std::span<const float> FLYRRES,
                                     std::span<const float> FLYRTHK, int32_t NTW, std::span<float> FVZMOD);
    // Its derivative with respect to ln sigma of layer ILYR, as inl_dvds_vz.
    [[nodiscard]] int32_t col_dvds_vz(float Lx, float Ly, int32_t NLayer, std::span<const float> FLYRRES,
                                      std::span<const float> FLYRTHK, int32_t NTW, int32_t ILYR,
                                      std::span<float> FVZMOD);

    // ---- fixed- and moving-loop soundings: three components ------------------------

    // FVMOD[m - 1][c - 1]: component c (1 x, 2 y, 3 z) of window m; cleared over
    // the whole extent, then windows 1..NTW filled. status as for inl_fwd_vz.
    [[nodiscard]] int32_t fxl_fwd_vxyz(float Lx, float Ly, float x, float y, int32_t NLayer,
                                       std::span<const float> FLYRRES, std::span<const float> FLYRTHK, int32_t NTW,
                                       std::span<std::array<float, 3>> FVMOD);
    [[nodiscard]] int32_t fxl_dvds_vxyz(float Lx, float Ly, float x, float y, int32_t NLayer,
                                        std::span<const float> FLYRRES, std::span<const float> FLYRTHK, int32_t NTW,
                                        int32_t j, std::span<std::array<float, 3>> FVMOD);

    // ---- Jacobians: every layer in one call ----------------------------------------

    // The derivatives of every layer 1..NLayer of a response at once:
    // FJAC[(j - 1) NTW + m - 1] is window m's derivative with respect to
    // ln sigma_j, bit for bit what the layer's own call (inl_dvds_vz,
    // col_dvds_vz, fxl_dvds_vxyz) gives, so that no caller depends on asking
    // for layer 1 first. FJAC is cleared, then filled; it must hold NLayer NTW
    // entries. Returns the status of the first layer that failed (the layers
    // after it left 0), or 1 after a reported FJAC too small.
    [[nodiscard]] int32_t inl_jacobian_vz(float Lx, float Ly, float x, float y, int32_t NLayer,
                                          std::span<const float> FLYRRES, std::span<const float> FLYRTHK, int32_t NTW,
                                          std::span<float> FJAC);
    [[nodiscard]] int32_t col_jacobian_vz(float Lx, float Ly, int32_t NLayer, std::span<const float> FLYRRES,
                                          std::span<const float> FLYRTHK, int32_t NTW, std::span<float> FJAC);
    [[nodiscard]] int32_t fxl_jacobian_vxyz(float Lx, float Ly, float x, float y, int32_t NLayer,
                                            std::span<const float> FLYRRES, std::span<const float> FLYRTHK, int32_t NTW,
                                            std::span<std::array<float, 3>> FJAC);

    // The correction by a 9 x 9 grid of vertical dipoles over the loop area
    // (receivers far from the loop) or by the four sides as lines of horizontal
    // electric dipoles (all others). The entry routines above take the rings of
    // the in-loop routines instead, which follow the fields near a side at early
    // times and far from the loop more closely.
    void vmd_loop_vxyz(float Lx, float Ly, float x, float y, int32_t NTW, std::span<std::array<float, 3>> FVLYR,
                       int32_t& status);
    void hed_loop_vxyz(float Lx, float Ly, float x, float y, int32_t NTW, std::span<std::array<float, 3>> FVLYR,
                       int32_t& status);
    void vmd_loop_dvxyzds(float Lx, float Ly, float x, float y, int32_t NTW, int32_t j,
                          std::span<std::array<float, 3>> FVLYR, int32_t& status);
    void hed_loop_dvxyzds(float Lx, float Ly, float x, float y, int32_t NTW, int32_t j,
                          std::span<std::array<float, 3>> FVLYR, int32_t& status);
    // Hankel transforms of window k's kernel into the dipole field tables of the
    // caller's thread; the derivative forms take the layer j (0 selects FTEMKR
    // in the VMD form).
    void vmdrz_fwd_fht(int32_t k, int32_t& status);
    void hedxyz_fwd_fht(int32_t k, int32_t& status);
    void vmdrz_dvds_fht(int32_t k, int32_t j, int32_t& status);
    void hedxyz_dvds_fht(int32_t k, int32_t j, int32_t& status);
    // Fields at the receiver of a unit vertical dipole at offset (dx, dy)
    // (receiver minus dipole), of an x-directed side from xa to xb at offset y0
    // (relative to the receiver), and of a unit x-directed dipole, from the
    // caller's tables.
    void vmd_lyr_vxyz(float dx, float dy, float& vx, float& vy, float& vz);
    void xseg_lyr_vxyz(float xa, float xb, float y0, float& vx, float& vy, float& vz);
    void xhed_lyr_vxyz(float x, float y, float& vx, float& vy, float& vz);

    // The transform results of the caller's thread: what the last transform on
    // it left (see core::thread_tables).
    core::thread_tables& tables();

    // ---- the steps of the routines above, internal to the tem_dvds sources ------

    int32_t nthreads = 0;                                              // 0 until chosen
    uint64_t evaluation = 0;                                           // counts the models of the kernel tables
    std::vector<std::unique_ptr<core::thread_tables>> thread_tables_;  // [0] the caller's
    std::unique_ptr<core::model_terms> terms_;
    std::unique_ptr<core::pool, core::pool_stop> pool_;

    // One report: to report_to, or kept in reports.
    void report(report_lines lines);
    // Each of a routine's messages, in order.
    void report_all(const tem_physics::reports& messages);
    // fn(0, tables) .. fn(count - 1, tables) on the threads of set_threads, the
    // caller's among them, each with the tables of the thread it runs on;
    // returns when all are done. Each index runs whole on one thread.
    void parallel_for(int32_t count, const std::function<void(int32_t, core::thread_tables&)>& fn);

    // tem_fwd_layers, with the table halfway between the wavenumbers besides
    // when `halves`, and with `fine` each row's step response on half the sine
    // filter's step in ln t (by its half-step twin, from the same frequency
    // samples): the early step responses of the wavenumbers that reach a
    // distant receiver fall off too steeply in ln t for a spline through points
    // e^0.15 apart, a part in a million of the kernel's peak that the sum over
    // the wavenumbers at 300 m raises a hundredfold. And tem_dvds_layers.
    void kernel_tables(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK, bool halves,
                       int32_t& ierr, bool fine = false);
    void derivative_kernel_tables(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK,
                                  int32_t& ierr);
    // The layer (1-based) of the model in use whose half-space every response
    // takes in closed form, the kernels only the layering's excess over it: the
    // top layer, or the first below skins thin against their wavelength at the
    // first window when it is a tenth as conductive as the top layer or less.
    // Under such a skin the response falls far below the top
    // layer's half-space (a 0.1 m skin of 64 ohm-m over 98,700 ohm-m: a part in
    // 500,000 of it at 1.4 ms), and a correction that cancels it leaves the
    // transforms' errors as the result.
    int32_t reference_layer() const;
    // The same for a model not yet checked (NLayer layers of FLYRRES, FLYRTHK).
    int32_t reference_layer(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK) const;
    int32_t reference_layer(int32_t n, const std::function<double(int32_t)>& sigma,
                            const std::function<double(int32_t)>& thickness) const;
    // The window count a caller passes must lie within the windows the set-up
    // kept and within the caller's array: otherwise the tag and the count line
    // are reported and false returned.
    bool window_count_ok(const char* tag, int32_t ntw, std::size_t capacity);
    // Model checks of the step-response routines (tag "TEM_Fwd_Layers.ERROR" or
    // "TEM_dVdS_Layers.ERROR"): a set-up in force, the layer count, resistivities
    // and thicknesses. Stores NL, DSIG and DTHK as far as the model passes.
    bool accept_model(const char* tag, int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK);

    // tem_dvds_layers.cpp
    void prepare_frequencies(int32_t nlayer);
    bool decayed(double k, int32_t iw) const;
    double wavenumber(int32_t ik, bool half) const;
    bool to_windows(core::thread_tables& w, const std::array<double, MF + 1>& samples, bool quiet);
    bool row_decayed(double k) const;
    bool fwd_row(core::thread_tables& w, int32_t ik, bool half, int32_t nlayer, bool quiet);
    bool dvds_row(core::thread_tables& w, int32_t ik, bool half, int32_t nlayer, bool quiet);
    template <class Row>
    bool all_rows(const char* tag, int32_t nlayer, bool halves, Row row);
    bool halves_table(const char* tag, std::vector<double>& halves, const std::vector<double>& whole);

    // tem_dvds_loops.cpp
    void hankel(core::thread_tables& w, int32_t order, core::table& out);
    void fine_hankel(core::thread_tables& w, int32_t order, core::table& out, bool quarter);
    bool window_index_ok(const char* tag, int32_t k);
    bool layer_index_ok(const char* tag, const char* what, int32_t j, int32_t lowest);
    const double* kernel_column(int32_t k, int32_t j);
    void dipole_tables(core::thread_tables& w, int32_t k, int32_t j, bool vertical_only, core::reach at);
    void hedz_tables(core::thread_tables& w, const double* g);
    void vmd_tables(core::thread_tables& w, const double* g);
    void vmdz_tables(core::thread_tables& w, const double* g);
    void vmd_tables_fine(core::thread_tables& w, const double* g, const double* gh, bool vertical_only, bool quarter);
    void hedxyz_tables(core::thread_tables& w, const double* g);
    void transform_step(core::thread_tables& w, bool ok,
                        void (sounding::*tables_of)(core::thread_tables&, const double*), int32_t k, int32_t j,
                        int32_t& status);
    // The transform steps into the tables of the thread w.
    void hedz_fwd_fht(core::thread_tables& w, int32_t ITW, int32_t& status);
    void hedz_dvds_fht(core::thread_tables& w, int32_t ITW, int32_t ILYR, int32_t& status);
    void vmdrz_fwd_fht(core::thread_tables& w, int32_t k, int32_t& status);
    void hedxyz_fwd_fht(core::thread_tables& w, int32_t k, int32_t& status);
    void vmdrz_dvds_fht(core::thread_tables& w, int32_t k, int32_t j, int32_t& status);
    void hedxyz_dvds_fht(core::thread_tables& w, int32_t k, int32_t j, int32_t& status);
    template <class Transform, class Integral>
    void each_window(int32_t ntw, int32_t& status, Transform transform, Integral integral);
    template <class Out, class Transform, class Value>
    void loop_windows(std::span<Out> out, int32_t ntw, int32_t& status, Transform transform, Value value);
    template <class Transform>
    void hedz_loop(float Lx, float Ly, float x, float y, int32_t ntw, std::span<float> FVZLYR, int32_t& status,
                   Transform transform);
    template <class Transform>
    void hed_loop(float Lx, float Ly, float x, float y, int32_t ntw, std::span<std::array<float, 3>> FVLYR,
                  int32_t& status, Transform transform);
    template <class Transform>
    void vmd_loop(float Lx, float Ly, float x, float y, int32_t ntw, std::span<std::array<float, 3>> FVLYR,
                  int32_t& status, Transform transform);
    template <class Transform>
    void col_loop(float Lx, float Ly, int32_t ntw, std::span<float> FVZLYR, int32_t& status, Transform transform);
    template <class Transform>
    void ring_loop(float Lx, float Ly, float x, float y, int32_t ntw, std::span<std::array<float, 3>> FVLYR,
                   int32_t& status, Transform transform);
    template <class Transform>
    void ring_loop_vz(float Lx, float Ly, float x, float y, int32_t ntw, std::span<float> FVZLYR, int32_t& status,
                      Transform transform);
    auto dipole_step(int32_t j, bool vertical_only, core::reach at);
    core::reach reach_of(float Lx, float Ly, float x, float y, int32_t NLayer, std::span<const float> FLYRRES,
                         std::span<const float> FLYRTHK) const;
    void forward_kernels(int32_t NLayer, std::span<const float> FLYRRES, std::span<const float> FLYRTHK, core::reach at,
                         int32_t& st);
    core::reach reach_for(core::reach at, int32_t j, int32_t NLayer, std::span<const float> FLYRRES,
                          std::span<const float> FLYRTHK, int32_t& st);
    void form_columns(core::layer_columns::kind kind, float Lx, float Ly, float x, float y, int32_t ntw);
    float reference_sigma(std::span<const float> FLYRRES) const;
    template <class Out, class HalfSpace>
    void add_half_space_derivative(int32_t ILYR, std::span<Out> out, int32_t& st, HalfSpace half_space);
    template <class Out>
    void mark_cancelled(std::span<const Out> hs, std::span<const Out> lyr);
    template <class Out, class Kernels, class HalfSpace, class Correction>
    void compose(const char* tag, int32_t ntw, bool with_half_space, std::span<Out> out, int32_t& status,
                 Kernels kernels, HalfSpace half_space, Correction correction, bool response = false);
    // One receiver's response, derivative and Jacobian, in the loop (Out
    // float: the vertical component) or beside it (three components).
    template <class Out, class Transform>
    void receiver_rings(float Lx, float Ly, float x, float y, int32_t ntw, std::span<Out> lyr, int32_t& st,
                        Transform transform);
    template <class Out>
    int32_t receiver_response(float Lx, float Ly, float x, float y, int32_t NLayer, std::span<const float> FLYRRES,
                              std::span<const float> FLYRTHK, int32_t ntw, std::span<Out> FVMOD);
    template <class Out>
    int32_t receiver_derivative(float Lx, float Ly, float x, float y, int32_t NLayer, std::span<const float> FLYRRES,
                                std::span<const float> FLYRTHK, int32_t ntw, int32_t j, std::span<Out> FVMOD);
    template <class Out>
    int32_t receiver_jacobian(float Lx, float Ly, float x, float y, int32_t NLayer, std::span<const float> FLYRRES,
                              std::span<const float> FLYRTHK, int32_t ntw, std::span<Out> FJAC);
    template <class T, class Layer>
    int32_t every_layer(const char* tag, int32_t NLayer, int32_t ntw, std::span<T> FJAC, Layer layer);
};

// After a response, a window is marked in BNOTCOMPUTED when its half-space
// part and layered correction cancel to more than kCancelMost times the
// response in and about it (the windows two either side, so that a change of
// sign is no cancellation), where the parts' errors of about 1e-5 would
// exceed 5e-4 of the response. Its value is written all the same but is not
// the response: a caller fits no such window. False for every window of a
// response that failed, and beyond the windows.
inline constexpr double kCancelMost = 500.0;

// ---- waveform and windows ----------------------------------------------------

// Convolves a step response sampled at DTSA (ascending, ln step 0.15) with
// the reversed piecewise-linear waveform (FTXWFTS: times before the end of
// the turn-off, ascending from 0; FTXWFIS: current as a fraction of the
// peak) and averages the result over each window [FTWB, FTWE] (s after the
// end of the turn-off), all by exact integrals of cubic splines in ln t.
// FTDTWKR receives NTW window values. A transient ending before the last
// window: a message, every entry of FTDTWKR 0, ierr 1. A waveform too long
// for the samples: a message, window averages of the plain step response.
// The messages go to `messages`, for the caller to report.
void tem_tww_txwf(int32_t NTS, std::span<const double> DTSA, std::span<const double> DTDKR, int32_t NTXWF,
                  std::span<const float> FTXWFTS, std::span<const float> FTXWFIS, int32_t NTW,
                  std::span<const float> FTWB, std::span<const float> FTWE, std::span<float> FTDTWKR, int32_t& ierr,
                  tem_physics::reports& messages);

// ---- TE kernels --------------------------------------------------------------

// ZG2(j) = i omega mu0 sigma_j (real part 0); DTHK(j) thickness, DTHK(N)
// unused. Wavenumber k > 0.
//
// The TE reflection coefficient of the layered earth seen from the air minus
// that of a half-space of the top layer's conductivity (N >= 2), rounded to
// 4-byte parts. Exactly 0 when every layer has the top layer's conductivity.
std::complex<float> ztekernel(double k, int32_t N, std::span<const std::complex<double>> ZG2,
                              std::span<const double> DTHK);
// The same correction Z (unrounded) and ZDFMDS(j) = dZ/d ln sigma_j for
// j = 1..N, from one upward recursion and one downward sweep; N < 2 gives 0.
void tekernel_dvds(double k, int32_t N, std::span<const std::complex<double>> ZG2, std::span<const double> DTHK,
                   std::complex<double>& Z, std::span<std::complex<double>> ZDFMDS);
// The same outputs as tekernel_dvds: its second form, kept with the module.
void tekernel_dvds1(double k, int32_t N, std::span<const std::complex<double>> ZG2, std::span<const double> DTHK,
                    std::complex<double>& Z, std::span<std::complex<double>> ZDFMDS);
// The full reflection coefficient R and dR/d ln sigma_j (N >= 1); k and the
// top layer's ZG2 both below 1E-32 give (-1, -0) and zero derivatives.
void tekernel_dvdshs(double k, int32_t N, std::span<const std::complex<double>> ZG2, std::span<const double> DTHK,
                     std::complex<double>& R, std::span<std::complex<double>> ZDFMDS);
// Half-space closed forms in time: 1.25 times the time derivative of the
// step-off response of (k - u)/(k + u), u^2 = k^2 + p 1.25663706144E-6 a b,
// at wavenumber k and time t; and its derivative with respect to ln(a b).
// t <= 0 or a b <= 0 give 0.
double dfte_kr_t(double t, double k, double a, double b);
double dfte_dlnsig1_kr_t(double t, double k, double a, double b);

// ---- distances a set-up must cover ------------------------------------------------

// The distances a receiver's set-up must cover, three grid steps beyond each
// end: from the loop's nearest point (a small part of the shorter side for a
// receiver in the loop) to its farthest corner. The layered correction is the
// field of the loop's area of dipoles about the receiver.
void loop_range(float Lx, float Ly, float x, float y, float& rmin, float& rmax);
// A coincident (or single) loop measures the flux of its own field: the
// vertical response averaged over its own area (its voltage divided by the
// area). The distances its set-up must cover, one grid step beyond each end.
void col_range(float Lx, float Ly, float& rmin, float& rmax);

}  // namespace tem_dvds
