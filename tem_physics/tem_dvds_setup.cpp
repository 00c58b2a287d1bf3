// Set-up of one sounding for the layered-earth forward model: the kept
// windows, the reversed waveform, and the time, frequency, distance and
// wavenumber grids on the steps of the digital filters, and the work tables.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <utility>

#include "tem_physics/tem_dvds.h"
#include "tem_physics/tem_dvds_core.h"

namespace tem_dvds {

// Turns a caller's windows, waveform and distance range into the grids and work tables of one
// sounding. tem_dvds_allocate hands everything to set_up, which checks the counts, then runs the
// stages in a fixed order, each reading fields that earlier ones left in the sounding. A stage
// that fails reports why and returns false, which ends the set-up with error 1. BSETUP is true
// again only after the last stage. The sounding's constructors, moves and reporting are here too.
sounding::sounding() : sounding(log_file::report_to()) {}

sounding::sounding(log_file::report_to report_to_)
    : report_to(std::move(report_to_)), terms_(std::make_unique<core::model_terms>()) {
    thread_tables_.push_back(std::make_unique<core::thread_tables>());
    // Slot 0 belongs to the calling thread and must exist from the start, because tables()
    // dereferences it without a check.
    thread_tables_[0]->caller = true;
}

sounding::~sounding() = default;
// Running workers survive a move, since they hold the address of the pool and not of the sounding.
// The moved-from sounding may have no thread tables left, so only destroy it or assign to it.
sounding::sounding(sounding&&) noexcept = default;
sounding& sounding::operator=(sounding&&) noexcept = default;

// With a receiver set the message is passed on at once and not kept; without one it collects in
// reports.
void sounding::report(report_lines lines) {
    if (report_to)
        report_to(log_file::message{std::move(lines)});
    else
        reports.push_back(std::move(lines));
}

void sounding::report_all(const tem_physics::reports& messages) {
    for (const auto& m : messages) report(m);
}

int32_t sounding::windows_not_computed() const {
    return static_cast<int32_t>(std::count(BNOTCOMPUTED.begin(), BNOTCOMPUTED.end(), true));
}

namespace {

using core::fmt;

constexpr const char* kTag = "TEM_dVdS_Allocate.ERROR";
// Two steps of 0.15 in ln t, the margin at each end of the time grid.
constexpr double kE03 = 1.3498588075759956;  // e^0.3

// Ceiling of a finite value as a count, capped far above every grid limit.
std::optional<int32_t> ceil_count(double v) {
    // A NaN or infinite logarithm, as from a zero or negative ratio, yields no count. The clamp
    // comes before the cast because converting an out-of-range double to an integer is undefined,
    // and it leaves room for the few points callers add.
    if (!std::isfinite(v)) return std::nullopt;
    return static_cast<int32_t>(std::clamp(std::ceil(v), -1.0E6, 1.0E6));
}

void free_tables(sounding& s) {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    for (auto* t : {&s.FTEMKR, &s.FDFDSKR, &s.FTEMKRH}) std::vector<double>().swap(*t);
    s.NKRX = s.NTWX = s.NLX = 0;
}

// The two tables are replaced together, so that a failure can never leave
// one allocated without the other.
bool allocate_tables(sounding& s) {
    // Tables large enough in all three dimensions are kept with their old values; one dimension
    // too small frees them all. NKRX is 0 exactly when there is nothing to keep.
    if (s.NKRX < s.NKR || s.NTWX < s.NTW || s.NLX < s.NL) free_tables(s);
    if (s.NKRX > 0) return true;
    // Wavenumbers run from 0 to NKR, hence the extra one. With NKR=100, NTW=20 and NL=5, n1 is
    // 2020 and n2 is 10100, so 12120 values are held against the limit.
    const int64_t n1 = static_cast<int64_t>(s.NKR + 1) * s.NTW;
    const int64_t n2 = n1 * s.NL;
    int32_t stat = 0;
    if (n1 + n2 > s.MAXTABLEFLOATS) {
        stat = 1;
    } else {
        try {
            s.FTEMKR.assign(static_cast<size_t>(n1), 0.0);
            s.FDFDSKR.assign(static_cast<size_t>(n2), 0.0);
            s.NKRX = s.NKR;
            s.NTWX = s.NTW;
            s.NLX = s.NL;
        } catch (const std::bad_alloc&) {
            free_tables(s);
            stat = 1;
        }
    }
    if (stat == 0) return true;
    s.report({fmt("(A,I0)", {"TEM_dVdS_Allocate.ERROR: allocation status = ", stat}),
              "work tables FTEMKR(0:NKR,1:NTW) and FDFDSKR(0:NKR,1:NTW,1:NL)",
              fmt("(3(A,I0))", {"Nkr=", s.NKR, ",  NTW=", s.NTW, ",  NL=", s.NL})});
    return false;
}

bool range_ok(sounding& s, const char* what, double v, float lo, float hi, const char* unit) {
    // A NaN passes this test, as both comparisons are false; it is stopped afterwards by
    // finite_count, when the logarithm of the range is NaN too.
    if (!(v < lo || v > hi)) return true;
    s.report({kTag, fmt("(3(A,ES12.4),A)", {what, v, " < ", lo, " or > ", hi, unit})});
    return false;
}

bool finite_count(sounding& s, std::optional<int32_t> n, const char* what, double lo, double hi) {
    if (n) return true;
    s.report({kTag, fmt("(2(A,ES12.4),A)", {what, lo, " to ", hi, " gives no grid"})});
    return false;
}

// Window times from the window origin to times after the end of the
// turn-off; windows beginning before 1.0E-7 s are dropped.
bool keep_windows(sounding& s, int32_t NTWIN, std::span<const float> FTWBEG, std::span<const float> FTWEND,
                  float FTXWFT0, std::span<const float> FTXWFT, int32_t NTXWF_, int32_t& NTWKEPT,
                  std::span<int32_t> ITWKEPT) {
    // With the origin at 0.004 s and the turn-off end at 0.005 s, delta is -0.001 s, and a window
    // beginning at 0.003 s begins 0.002 s after the turn-off.
    const double delta = static_cast<double>(FTXWFT0 - FTXWFT[NTXWF_ - 1]);
    int32_t n = 0;
    for (int32_t i = 1; i <= NTWIN; ++i) {
        const double tb = static_cast<double>(FTWBEG[i - 1]) + delta;
        const double te = static_cast<double>(FTWEND[i - 1]) + delta;
        if (!(tb < 1.0E-7)) {
            ++n;
            s.FTWB[n - 1] = static_cast<float>(tb);
            s.FTWE[n - 1] = static_cast<float>(te);
            // Keeps the caller's 1-based window number: if the first of four windows is dropped,
            // ITWKEPT starts 2, 3, 4. Entries past NTWKEPT are not written.
            ITWKEPT[n - 1] = i;
        } else {
            s.report({"FXL_dVdS_Set_TW.Warning",
                      fmt("(A,I0,A,1P,G14.4E1,A,G14.4E1,A)", {"TWBeg(", i, ")=", 1000.0f * FTWBEG[i - 1],
                                                              " < Tx turn-off end at ", 1000.0 * delta, " msec"}),
                      "Time window will be dropped"});
        }
    }
    s.NTW = n;
    NTWKEPT = n;
    if (s.NTW > 0) return true;
    s.report({kTag, "No time window begins 1.0E-7 s or more after the Tx turn-off end"});
    return false;
}

// The waveform reversed, as times before the end of the turn-off.
void set_waveform(sounding& s, float FTXFREQ_, int32_t NTXWF_, std::span<const float> FTXWFT,
                  std::span<const float> FTXWFI) {
    s.FTXFREQ = FTXFREQ_;
    s.NTXWF = NTXWF_;
    // Times 0, 1, 3 with currents 0, 5, 2 become times 0, 2, 3 with currents 2, 5, 0. The times
    // therefore ascend from 0, and FRAMP is the length of the last segment before the turn-off
    // end, here 2.
    for (int32_t k = 1; k <= s.NTXWF; ++k) {
        s.FTXWFTS[k - 1] = FTXWFT[s.NTXWF - 1] - FTXWFT[s.NTXWF - k];
        s.FTXWFIS[k - 1] = FTXWFI[s.NTXWF - k];
    }
    s.FRAMP = s.NTXWF >= 2 ? s.FTXWFTS[1] - s.FTXWFTS[0] : 0.0f;
}

// Time grid: e^0.3 below the first window and above the later of the last
// window end plus the waveform and one period.
bool time_grid(sounding& s) {
    // Takes the first kept window as the earliest and the last as the latest, so windows must come
    // in time order. The range check below applies after the division, so the first window must in
    // effect begin at about 1.35E-7 s or later.
    s.TSmin = static_cast<double>(s.FTWB[0]) / kE03;
    // The waveform length is added because the convolution reads the response at window time plus
    // waveform time.
    s.TSmax = kE03 * static_cast<double>(std::max(s.FTWE[s.NTW - 1] + s.FTXWFTS[s.NTXWF - 1], 1.0f / s.FTXFREQ));
    if (!range_ok(s, "Time window minimum =", s.TSmin, 1.0E-7f, 100.0f, " seconds") ||
        !range_ok(s, "Time window maximum =", s.TSmax, 1.0E-7f, 100.0f, " seconds"))
        return false;
    // For a first window at 1E-4 s and a later limit of 1E-2 s, the logarithm is 4.605 + 0.6 =
    // 5.205, which makes 34.7 steps, rounded up to 35, so NTS is 36. TSmax then moves up to the
    // last grid point.
    const auto nts = ceil_count(std::log(s.TSmax / s.TSmin) / 0.15);
    if (!finite_count(s, nts, "Time window range", s.TSmin, s.TSmax)) return false;
    s.NTS = *nts + 1;
    if (s.NTS <= MTS) {
        s.TSmax = s.TSmin * std::exp(static_cast<double>(static_cast<float>(s.NTS - 1)) * 0.15);
    } else {
        const double decades = std::log10(s.TSmax / s.TSmin);
        s.NTS = MTS;
        s.TSmax = s.TSmin * std::exp(static_cast<double>(static_cast<float>(s.NTS - 1)) * 0.15);
        s.report({"TEM_dVdS_Allocate.WARNING",
                  fmt("(A,F0.2,A,ES12.4)", {"Time window range =", decades, " decades from TSmin=", s.TSmin}),
                  fmt("(A,ES12.4,A)", {"will be truncated at ", s.TSmax, " seconds"})});
    }
    return true;
}

// Distance grid; a range too wide loses its smallest distances.
bool distance_grid(sounding& s, float FRXMIN, float FRXMAX) {
    if (!range_ok(s, "Tx_Wire-Rx separation minimum =", FRXMIN, 0.01f, 10000.0f, " m") ||
        !range_ok(s, "Tx_Wire-Rx separation maximum =", FRXMAX, 0.01f, 10000.0f, " m"))
        return false;
    // The two distances may come in either order; equal ones give a grid of a single point.
    if (FRXMIN < FRXMAX) {
        s.Rmin = FRXMIN;
        s.Rmax = FRXMAX;
    } else {
        s.Rmin = FRXMAX;
        s.Rmax = FRXMIN;
    }
    // From 10 m to 100 m there are 11.5 steps, rounded up to 12, so NRS is 13 and Rmax becomes
    // 110.2 m.
    const auto nrs = ceil_count(std::log(s.Rmax / s.Rmin) / 0.2f);
    if (!finite_count(s, nrs, "Tx_Wire-Rx separation range", s.Rmin, s.Rmax)) return false;
    s.NRS = *nrs + 1;
    if (s.NRS <= MRS) {
        s.Rmax = s.Rmin * std::exp(0.2f * static_cast<float>(s.NRS - 1));
    } else {
        const double decades = std::log10(s.Rmax / s.Rmin);
        const float rmin0 = s.Rmin;
        s.NRS = MRS;
        // The 71 steps are written out, so the grid ends at Rmax again only if MRS is 72; change
        // the two together.
        s.Rmin = s.Rmax / std::exp(71.0f * 0.2f);
        s.report({"TEM_dVdS_Allocate.WARNING",
                  fmt("(A,F0.2,A,ES12.4)", {"Tx_Wire-Rx separation range =", decades, " decades from Rmin=", rmin0}),
                  fmt("(A,ES12.4,A)", {"will start at ", s.Rmin, " m"})});
    }
    // Must follow the truncation above, which can raise Rmin.
    s.FLNRMIN = std::log(s.Rmin);
    s.FRS[0] = s.Rmin;
    for (int32_t j = 2; j <= s.NRS; ++j) s.FRS[j - 1] = s.Rmin * std::exp(static_cast<float>(j - 1) * 0.2f);
    return true;
}

// Frequency grid: from e^-10 before the last time to e^8 beyond the first,
// where the sine filter's weights have fallen below a part in 1E13 of their
// largest. The kernel is transformed as it is, without any taper: the
// waveform is convolved exactly afterwards.
bool frequency_grid(sounding& s) {
    s.DW1 = 4.5399929762484854E-5 / s.TSmax;
    s.DWMAX = 2980.9579870417283 / s.TSmin;
    const auto nf = ceil_count(std::log(s.DWMAX / s.DW1) / 0.15);
    if (!finite_count(s, nf, "Frequency range", s.DW1, s.DWMAX)) return false;
    // The range spans 18 + ln(TSmax/TSmin), that is 120 steps more than the time grid has, and the
    // 3 adds two points beyond the end. If MF is the smaller, the highest frequencies are cut
    // without a message.
    s.NF = std::clamp(*nf + 3, 35, MF);
    // Index 0 holds zero frequency, outside the logarithmic grid, which fills 1 to NF.
    s.DWA[0] = 0.0;
    for (int32_t k = 1; k <= s.NF; ++k) s.DWA[k] = s.DW1 * std::exp(0.15 * static_cast<double>(k - 1));
    return true;
}

// Wavenumber grid, conjugate to the distance grid of the Hankel filters.
bool wavenumber_grid(sounding& s) {
    s.FKRMIN = 2.0611537E-9f / s.Rmax;
    // The limit of 225 decides for every Rmin below about 5345 m.
    s.FKRMAX = std::min(225.0f, 1202604.25f / s.Rmin);
    const auto nkr = ceil_count(std::log(s.FKRMAX / s.FKRMIN) / 0.2f);
    if (!finite_count(s, nkr, "Wavenumber range", s.FKRMIN, s.FKRMAX)) return false;
    // With Rmin 10 m and Rmax 110.2 m there are 150.6 steps, rounded up to 151, so NKR is 153
    // unless MKR is smaller.
    s.NKR = std::clamp(*nkr + 2, 2, MKR);
    s.FKRA[0] = 0.0f;
    for (int32_t l = 1; l <= s.NKR; ++l) s.FKRA[l] = s.FKRMIN * std::exp(static_cast<float>(l - 1) * 0.2f);
    s.DKRA[0] = 0.0;
    // The same grid worked in 8 bytes from the same FKRMIN, not widened from FKRA, whose values
    // carry 4-byte rounding.
    for (int32_t l = 1; l <= s.NKR; ++l)
        s.DKRA[l] = static_cast<double>(s.FKRMIN) * std::exp(0.2 * static_cast<double>(l - 1));
    return true;
}

void set_up(sounding& s, int32_t MLayer, float FRXMIN, float FRXMAX, int32_t NTWIN, std::span<const float> FTWBEG,
            std::span<const float> FTWEND, float FTXFREQ_, int32_t NTXWF_, float FTXWFT0, std::span<const float> FTXWFT,
            std::span<const float> FTXWFI, int32_t& NTWKEPT, std::span<int32_t> ITWKEPT, int32_t& ierr) {
    ierr = 0;
    NTWKEPT = 0;
    // Tested before anything is changed, so a wrong layer count leaves an earlier set-up usable;
    // any later failure leaves BSETUP false.
    if (MLayer < 1 || MLayer > MLAYER) {
        s.report({kTag, fmt("(2(A,I0))", {"MLayer=", MLayer, " < 1 or > ", MLAYER})});
        ierr = 1;
        return;
    }
    s.BSETUP = false;
    ++s.derivative_tables;
    // Counts the caller keeps; checked so that a wrong one cannot reach past
    // the arrays.
    const auto nin = static_cast<int32_t>(std::min({FTWBEG.size(), FTWEND.size(), ITWKEPT.size()}));
    // ITWKEPT counts towards the limit because every window may be kept. Zero windows pass here
    // and are refused by keep_windows.
    if (NTWIN < 0 || NTWIN > std::min(MTW, nin)) {
        s.report({kTag, fmt("(2(A,I0))", {"NTWin=", NTWIN, " < 0 or > ", std::min(MTW, nin)})});
        ierr = 1;
        return;
    }
    const auto nwf = static_cast<int32_t>(std::min(FTXWFT.size(), FTXWFI.size()));
    // At least one point is needed, since its last time marks the turn-off end.
    if (NTXWF_ < 1 || NTXWF_ > std::min(MTXWF, nwf)) {
        s.report({kTag, fmt("(2(A,I0))", {"NTxWF=", NTXWF_, " < 1 or > ", std::min(MTXWF, nwf)})});
        ierr = 1;
        return;
    }
    s.NL = MLayer;
    if (!keep_windows(s, NTWIN, FTWBEG, FTWEND, FTXWFT0, FTXWFT, NTXWF_, NTWKEPT, ITWKEPT)) {
        ierr = 1;
        return;
    }
    set_waveform(s, FTXFREQ_, NTXWF_, FTXWFT, FTXWFI);
    // The order matters: frequencies need the final TSmin and TSmax, wavenumbers the final Rmin
    // and Rmax, and the tables NKR. The first failure skips the rest.
    if (!time_grid(s) || !distance_grid(s, FRXMIN, FRXMAX) || !frequency_grid(s) || !wavenumber_grid(s) ||
        !allocate_tables(s)) {
        ierr = 1;
        return;
    }
    s.BSETUP = true;
}

}  // namespace

// Returns 0 when the sounding is ready and 1 after a reported failure. NTWKEPT can be above zero
// even then, if a stage after the window selection failed.
int32_t sounding::tem_dvds_allocate(int32_t MLayer, float FRXMIN, float FRXMAX, int32_t NTWIN,
                                    std::span<const float> FTWBEG, std::span<const float> FTWEND, float FTXFREQ_,
                                    int32_t NTXWF_, float FTXWFT0, std::span<const float> FTXWFT,
                                    std::span<const float> FTXWFI, int32_t& NTWKEPT, std::span<int32_t> ITWKEPT) {
    int32_t ierr = 0;
    set_up(*this, MLayer, FRXMIN, FRXMAX, NTWIN, FTWBEG, FTWEND, FTXFREQ_, NTXWF_, FTXWFT0, FTXWFT, FTXWFI, NTWKEPT,
           ITWKEPT, ierr);
    return ierr;
}

}  // namespace tem_dvds
