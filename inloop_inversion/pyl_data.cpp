/*
 * Moves one sounding between the control file's records and the working state, and checks it on
 * the way. Observed windows come in scaled to SI with unused ones squeezed out, a layer model
 * comes in from a model record, and the free layer values are turned into a vector of logarithms
 * for the inversion. Steps from that vector are later turned back into layers, and the result goes
 * out again in file units. Order matters: layers must be loaded before the parameters are
 * numbered, and numbered before steps are applied or errors written out. A set of sounding numbers
 * kept in the state stops the same bad-data message from being written twice.
 */
#include "inloop_inversion/pyl_data.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/small_functions.h"
#include "common/str_util.h"
#include "screen/qcc_axes.h"

namespace inloop_inversion::pyl_data {

namespace shared = ::ivx_data;

namespace {

constexpr float fMissing = missing_value::FMISSING;

std::string i4(int32_t v) { return str_util::str_write_i4(v); }
std::string es(float v, std::string_view f = "(ES10.3)") { return fortran_format::write(f, {v}).value_or("*"); }

// Lines into the error file, and the box when bBox.
void report(std::initializer_list<std::string> lines, bool bBox = true) {
    // Lines go into the shared message buffer from its first entry, so each call overwrites the
    // last message, and the count tells the logger how many entries belong to this one.
    int32_t n = 0;
    for (const auto& s : lines) log_file::sError[static_cast<std::size_t>(n++)] = s;
    if (bBox) log_file::logerr(n);
    else log_file::logerr_file(n);
}

std::string stn(double d) { return std::string(str_util::trim(str_util::str_write_r8(d, "(F14.2)"))); }

}  // namespace

// Scans the control file's records directly and leaves the working sounding alone, apart from
// told. That set is cleared even when the check is off, so a new run starts with nothing marked as
// said.
int32_t pyl_check_observed_all(::ivx_data::control_file& cf, station& st, int32_t iCheckObs) {
    auto& told = st.told;
    told.clear();
    if (iCheckObs <= 0) return 0;
    std::vector<std::string> stations;
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        const shared::trn_rec& r = cf.hTrn[static_cast<std::size_t>(i)];
        std::vector<std::string> windows;
        // The smaller of the two counts keeps a record with too many windows from being read past
        // MTW; pyl_from_htrn rejects such a record later.
        for (int32_t k = 0, n = 0; k < std::min(r.NTW, MTW); ++k) {
            const auto q = static_cast<std::size_t>(k);
            if (screen::qcc_plot::is_skipped(r.FNVERR[q])) continue;  // not used, as pyl_from_htrn keeps them
            ++n;
            // A NaN fails this comparison as well, so it is listed together with zero and negative
            // values.
            if (r.FNVOBS[q] > 0.0f) continue;
            const std::string at = std::string(str_util::trim(es(r.FTWC[q], "(F0.4)"))) + " ms";
            windows.push_back(i4(k + 1) + " at " + at);
            report({"PYL_Check_Data.ERROR: station " + stn(r.DSRX) + ", window " + i4(k + 1) + " at " + at +
                        ": observed value " + std::string(str_util::trim(es(r.FNVOBS[q]))) +
                        " <= 0; the station is not inverted."},
                   false);
        }
        if (windows.empty()) continue;
        // Marking the sounding here keeps pyl_check_data from writing a second message when the
        // same station is loaded. The key must be the 1-based number that pyl_from_htrn stores in
        // kTrn.
        told.insert(i + 1);
        std::string w = windows.size() == 1 ? "window " + windows[0] : "windows " + windows[0];
        for (std::size_t j = 1; j < windows.size(); ++j) w += ", " + windows[j];
        stations.push_back(stn(r.DSRX) + " (" + w + ")");
    }
    if (stations.empty()) return 0;
    // The box holds five lines: the list takes three, cut where it no
    // longer fits (the error file has every one).
    std::vector<std::string> list(1);
    std::size_t shown = 0;
    for (const auto& e : stations) {
        const std::string item = (shown == 0 ? "Station " : "; station ") + e;
        // Greedy filling: with entries of 50 characters the first item takes 58 and the second 60,
        // so both fit on a line at 118, and the third opens the next line.
        if (list.back().size() + item.size() > 120) {
            if (list.size() == 3) break;
            list.emplace_back();
        }
        list.back() += item;
        ++shown;
    }
    // shown counts only the entries placed before the list was full. The last line is shortened
    // first so that the closing count still has room.
    if (shown < stations.size())
        list.back() = str_util::cut(list.back(), 90) + " ... and " + std::to_string(stations.size() - shown) +
                      " more (see the error file)";
    const std::string n = std::to_string(stations.size());
    log_file::sError[0] = "PYL_Check_Data.ERROR: " + n + (stations.size() == 1 ? " station has" : " stations have") +
                          " observed values at or below 0 V, which cannot be inverted:";
    for (std::size_t j = 0; j < list.size(); ++j) log_file::sError[j + 1] = str_util::cut(list[j], 128);
    log_file::sError[list.size() + 1] =
        "OK: invert the other stations and leave these out. Cancel: end the run.";
    // One heading, at most three list lines and the OK/Cancel line make the count at most five.
    log_file::logerr_screen(static_cast<int32_t>(list.size()) + 2);
    return static_cast<int32_t>(stations.size());
}

float length_factor(const ::ivx_data::control_file& cf) {
    // A unit code outside 1..2 takes the nearer of the two factors, so the table is never read out
    // of bounds.
    const int32_t i = std::clamp(cf.iLengthUnit, 1, 2);
    return shared::FLENGTHUNIT[static_cast<std::size_t>(i - 1)];
}

// Undoes the scaling of pyl_from_htrn. With unit 1, a receiver area of 100 and 2 turns, a file
// value of 50 is held as 50E-6 / 200 = 2.5E-7, and 2.5E-7 * 1E6 * 100 * 2 gives 50 again. A change
// to either side needs the same change in the other.
float to_file_unit(const ::ivx_data::control_file& cf, float v) {
    // Written as a negated comparison so that a NaN also comes out as missing.
    if (!(v > missing_value::FSET_ABOVE)) return fMissing;
    if (cf.iTemUnit == 1) return v * 1.0E6f * cf.RxArea * static_cast<float>(cf.NTxTurn);
    return v * 1.0E9f * static_cast<float>(cf.NTxTurn);
}

void pyl_from_htrn(::ivx_data::control_file& cf, station& st, int32_t i, const shared::trn_rec& r, int32_t& istat) {
    istat = 0;
    const float u = length_factor(cf);
    st.fXTxLength = u * cf.XTxLength;
    st.fYTxLength = u * cf.YTxLength;
    st.fTxArea = st.fXTxLength * st.fYTxLength;
    st.fTxRamp = 1.0E-6f * cf.TxRamp;
    st.fTxFreq = cf.TxFreq;
    st.kTrn = i;
    st.dStation = r.DSRX;
    // The loop and station fields above are already overwritten when this fails, but NTW and the
    // window arrays still belong to the previous sounding, so the caller must heed istat.
    if (r.NTW < 1 || r.NTW > MTW) {
        report({"PYL_from_hTrn.ERROR:", "NTW= " + i4(r.NTW) + " must be between 1 & " + i4(MTW)});
        istat = 1;
        return;
    }
    const float fTurns = static_cast<float>(cf.NTxTurn);
    int32_t n = 0;
    for (int32_t k = 0; k < r.NTW; ++k) {
        const auto q = static_cast<std::size_t>(k);
        if (screen::qcc_plot::is_skipped(r.FNVERR[q])) continue;
        // Kept windows are packed without gaps: if window 2 of 4 is skipped, windows 1, 3 and 4
        // land in entries 0, 1 and 2. From here on a window number means the position among the
        // kept ones, not the one in the file.
        const auto w = static_cast<std::size_t>(n++);
        st.TWCenter[w] = 0.001f * r.FTWC[q];
        st.TWWidth[w] = 0.001f * r.FTWW[q];
        if (cf.iTemUnit == 1) {
            st.Vobs[w] = 1.0E-6f * r.FNVOBS[q] / (fTurns * cf.RxArea);
            st.Vcalc[w] = fMissing;
        } else {
            st.Vobs[w] = 1.0E-9f * r.FNVOBS[q] / fTurns;
            st.Vcalc[w] = st.Vobs[w];
        }
        // The error floor of the control file is applied once here, in percent, before
        // pyl_check_data limits the range further.
        st.fVerr[w] = std::max(r.FNVERR[q], cf.ErrorFloor);
        st.fARes[w] = r.FAROBS[q];
    }
    log_file::logtext("Using " + i4(n) + " of " + i4(r.NTW) + " data values at station " +
                      str_util::str_write_r8(r.DSRX, "(F14.2)"));
    st.NTW = n;
    if (n < 1) istat = 1;
    int32_t ic = 0;
    // The iteration count doubles as the switch for the tests on observed values: with 0
    // iterations neither their sign nor the error range is checked. The separate ic is needed
    // because the callee resets its status to 0, which would wipe out the 1 set for an empty
    // sounding.
    pyl_check_data(st, cf.NIteration, ic);
    if (ic != 0) istat = 1;
}

void pyl_check_data(station& st, int32_t iCheckObs, int32_t& istat) {
    istat = 0;
    if (st.NTW <= 0) {
        report({"PYL_Check_Data.ERROR:", "No valid data read from data file."});
        istat = 1;
    }
    if (st.NTW > MTW) {
        report({"PYL_Check_Data.WARNING:", "More than " + i4(MTW) + " time window values.", "Extra data will be dropped."});
        st.NTW = MTW;
    }
    // Remembers whether the window before had a usable centre and width, so that one bad window
    // does not also raise an ordering error at its neighbour.
    bool bPrevOk = false;
    for (int32_t i = 0; i < st.NTW; ++i) {
        const auto w = static_cast<std::size_t>(i);
        const float c = st.TWCenter[w];
        // The negated test also rejects a NaN centre, as the width test below does for a NaN
        // width.
        if (!(c >= 1.0E-7f)) {
            report({"PYL_Check_Data.ERROR:", "TWCenter(" + i4(i + 1) + ") =" + es(1.0E6f * c) + " <= 0.1 usec"});
            istat = 1;
            bPrevOk = false;
            continue;
        }
        if (!(st.TWWidth[w] >= 0.0f)) {
            report({"PYL_Check_Data.ERROR:", "TWWidth(" + i4(i + 1) + ") =" + es(st.TWWidth[w]) + " < 0"});
            istat = 1;
            bPrevOk = false;
            continue;
        }
        const float wd = st.TWWidth[w];
        // Places the window so that its centre is the geometric mean of its ends, begin * (begin +
        // width) = centre^2. A centre of 1 and a width of 1.5 give (sqrt(4 + 2.25) - 1.5) / 2 =
        // 0.5, so the end is 2 and 0.5 * 2 = 1. A zero width gives begin = end = centre.
        st.TWBegin[w] = (std::sqrt(4.0f * c * c + wd * wd) - wd) / 2.0f;
        st.TWEnd[w] = st.TWBegin[w] + wd;
        // Equal centres are refused too: the times must rise strictly.
        if (i > 0 && bPrevOk && st.TWCenter[w - 1] >= c) {
            report({"PYL_Check_Data.ERROR:", "Time-window centers must be ordered low to high.",
                    "Time " + i4(i) + " =" + es(st.TWCenter[w - 1]) + " > Time " + i4(i + 1) + " =" + es(c)});
            istat = 1;
        }
        bPrevOk = true;
    }
    if (iCheckObs <= 0) return;
    for (int32_t i = 0; i < st.NTW; ++i) {
        const auto w = static_cast<std::size_t>(i);
        if (!(st.Vobs[w] > 0.0f)) {
            // insert reports true only the first time a sounding is added, so just one message is
            // written however many windows are bad. The status below is set regardless.
            if (st.told.insert(st.kTrn).second)
                report({"PYL_Check_Data.ERROR: station " + stn(st.dStation) + " is not inverted:",
                        "Observed transient, Vobs(" + i4(i + 1) + ") =" + es(st.Vobs[w]) + " <= 0 Volts"},
                       false);
            istat = 1;
        }
        // Errors are held within 1 to 1000 percent. The lower limit is applied silently, the upper
        // one with a warning.
        if (st.fVerr[w] < 1.0f) st.fVerr[w] = 1.0f;
        if (st.fVerr[w] > 1000.0f) {
            st.fVerr[w] = 1000.0f;
            report({"PYL_Check_Data.WARNING:", "Transient error must be < 1000.0",
                    "fVerr(" + i4(i + 1) + ") set to " + fortran_format::write("(F0.1)", {1000.0f}).value_or("1000.0")});
        }
    }
}

void pyl_from_hm1d(const ::ivx_data::control_file& cf, station& st, const ivx_data::hm1d& r, int32_t& istat) {
    istat = 0;
    bool bBad = r.NLayer < 1 || r.NLayer > MLAYER;
    // All layers are tested before anything is stored, so a rejected record leaves the previous
    // model intact. The last layer's thickness is exempt because that layer is the half-space.
    for (int32_t j = 0; !bBad && j < r.NLayer; ++j) {
        const auto q = static_cast<std::size_t>(j);
        if (!(r.fRes[q] > 0.0f) || (j < r.NLayer - 1 && !(r.fThk[q] > 0.0f))) bBad = true;
    }
    if (bBad) {
        // A record that cannot be a model: the sounding is passed over.
        report({"PYL_from_hM1D.ERROR:", "NL=" + i4(r.NLayer) + " or a layer value is out of range"}, false);
        istat = 1;
        return;
    }
    st.NLayer = r.NLayer;
    const float u = length_factor(cf);
    for (int32_t j = 0; j < r.NLayer; ++j) {
        const auto q = static_cast<std::size_t>(j);
        st.fSig[q] = 1.0f / r.fRes[q];
        st.fThk[q] = u * r.fThk[q];
        // A percentage becomes a width in ln units: 100 % gives ln 2 = 0.693 and 0 % gives 0,
        // which pyl_initialize_p0 takes as a fixed value. The resistivity error serves for
        // conductivity unchanged, since ln sigma = -ln rho.
        st.fSigErr0[q] = std::log(1.0f + r.fRerr0[q] / 100.0f);
        st.fThkErr0[q] = std::log(1.0f + r.fTerr0[q] / 100.0f);
    }
}

void pyl_to_hm1d(const ::ivx_data::control_file& cf, const station& st, ivx_data::hm1d& r, int32_t& istat) {
    istat = 0;
    if (st.NLayer < 1 || st.NLayer > MLAYER) {
        report({"PYL_to_hM1D.ERROR:", "NL=" + i4(st.NLayer) + " must be between 1 & " + i4(MLAYER)});
        istat = 1;
        return;
    }
    if (st.NTW < 1 || st.NTW > MTW) {
        report({"PYL_to_hM1D.ERROR:", "NTW=" + i4(st.NTW) + " must be between 1 & " + i4(MTW)});
        istat = 1;
        return;
    }
    const float u = length_factor(cf);
    r.NLayer = st.NLayer;
    for (int32_t j = 0; j < st.NLayer; ++j) {
        const auto q = static_cast<std::size_t>(j);
        r.fRes[q] = 1.0f / st.fSig[q];
        r.fThk[q] = st.fThk[q] / u;
        // iSigPar is a 1-based parameter number, 0 for a fixed layer; a fixed layer keeps the
        // fRerr already in the record.
        if (st.iSigPar[q] > 0) r.fRerr[q] = 100.0f * st.fParErr[static_cast<std::size_t>(st.iSigPar[q] - 1)];
    }
    // Filling first leaves entries beyond NTW missing when the record held a longer transient
    // before.
    r.fCalc.fill(fMissing);
    r.NTW = st.NTW;
    for (int32_t i = 0; i < st.NTW; ++i) {
        const auto w = static_cast<std::size_t>(i);
        r.fTime[w] = 1000.0f * st.TWCenter[w];
        r.fCalc[w] = st.bVcalcNoisy[w] ? fMissing : to_file_unit(cf, st.Vcalc[w]);
    }
    r.fMisfit = st.fRMS;
}

void pyl_initialize_p0(station& st, int32_t& NP, par_array& fLogErr, par_array& fLo, par_array& fHi, int32_t& istat) {
    istat = 0;
    int32_t k = 0;
    // Stores one free value as its logarithm, with weight 1/err^2 and limits as offsets from the
    // starting value, and returns its 1-based number. Once the arrays are full it only counts on,
    // so the message can give the full number wanted.
    const auto take = [&](float err, float value, float lo, float hi) {
        if (k >= MPAR) {
            ++k;
            return k;
        }
        const auto q = static_cast<std::size_t>(k++);
        st.fPar0[q] = std::log(value);
        st.fParWgt[q] = 1.0f / (err * err);
        fLogErr[q] = err;
        fLo[q] = st.fPar0[q] - lo;
        fHi[q] = st.fPar0[q] + hi;
        return k;
    };
    for (int32_t j = 0; j < st.NLayer; ++j) {
        const auto q = static_cast<std::size_t>(j);
        st.iThkPar[q] = 0;
        st.iSigPar[q] = 0;
        // Numbers run thickness first within each layer. With three layers all free, thickness 1
        // is 1, conductivity 1 is 2, then 3 and 4 for layer 2, and the half-space has only
        // conductivity, number 5.
        if (j < st.NLayer - 1 && std::fabs(st.fThkErr0[q]) > 1.0E-5f) st.iThkPar[q] = take(st.fThkErr0[q], st.fThk[q], 2.3f, 9.2f);
        if (std::fabs(st.fSigErr0[q]) > 1.0E-5f) st.iSigPar[q] = take(st.fSigErr0[q], st.fSig[q], 11.5f, 2.3f);
    }
    NP = std::min(k, MPAR);
    if (k > MPAR) {
        report({"PYL_Initialize_P0.ERROR:", "NP=" + i4(k) + " > " + i4(MPAR)}, false);
        istat = 1;
    }
}

void pyl_initialize_dobs(station& st, int32_t& ND) {
    ND = st.NTW;
    for (int32_t i = 0; i < st.NTW; ++i) {
        const auto w = static_cast<std::size_t>(i);
        // Data are compared in an asinh scale of 1E9 times the value: it runs like a logarithm for
        // large values yet stays finite at zero. The error is therefore converted to ln units, 5 %
        // becoming 0.0488.
        st.Dobs[w] = fasinh(1.0E9f * st.Vobs[w]);
        st.Derr[w] = std::log(1.0f + st.fVerr[w] / 100.0f);
    }
}

// pr holds steps from the starting logarithms in fPar0, not the values themselves. Layers without
// a parameter number keep what they have.
void pyl_from_pr(station& st, int32_t NP, const float* pr) {
    for (int32_t j = 0; j < st.NLayer; ++j) {
        const auto q = static_cast<std::size_t>(j);
        if (const int32_t k = st.iThkPar[q]; k > 0 && k <= NP) {
            // The limits apply to the logarithm itself and keep the exponential in range: about
            // 0.1 to 9900 m here, and about 1E-5 to 10 S/m for the conductivity below.
            st.fThk[q] = std::exp(std::clamp(st.fPar0[static_cast<std::size_t>(k - 1)] + pr[k - 1], -2.3f, 9.2f));
        }
        if (const int32_t k = st.iSigPar[q]; k > 0 && k <= NP) {
            st.fSig[q] = std::exp(std::clamp(st.fPar0[static_cast<std::size_t>(k - 1)] + pr[k - 1], -11.5f, 2.3f));
        }
    }
    // The half-space gets a fixed nominal thickness on every call, whatever the model record held.
    if (st.NLayer >= 1) st.fThk[static_cast<std::size_t>(st.NLayer - 1)] = 10000.0f;
}

void trackmod(station& st, int32_t iIter, int32_t iPass, int32_t NP, const float* pr, float fResid) {
    // Logging a model also loads it: after this call the state's layers are those of pr.
    pyl_from_pr(st, NP, pr);
    log_file::logtext(" ");
    log_file::logtext(fortran_format::write("(A,I3,A,I2.2,A,F9.3)", {" Iteration", iIter, ".", iPass,
                                                                      "  Minimization Residual:", fResid})
                          .value_or(" Iteration"));
    log_file::logtext(" ");
    log_file::logtext(" Layer  Resistivity  Thickness");
    log_file::logtext(" -----------------------------");
    for (int32_t j = 0; j < st.NLayer; ++j) {
        const auto q = static_cast<std::size_t>(j);
        if (j < st.NLayer - 1)
            log_file::logtext(fortran_format::write("(3X,I2,T7,F10.1,T19,F10.1)", {j + 1, 1.0f / st.fSig[q], st.fThk[q]}).value_or(""));
        else
            log_file::logtext(fortran_format::write("(3X,I2,T7,F10.1)", {j + 1, 1.0f / st.fSig[q]}).value_or(""));
    }
    log_file::logtext(" ");
}

void pyl_initialize(station& st) {
    st.dStnBeg = st.dStnEnd = missing_value::DMISSING;
    st.fXTxLength = st.fYTxLength = 100.0f;
    // Radius of the circle with the default loop's area, sqrt(10000 / pi) = 56.42.
    st.fTxRadius = 56.42f;
    st.fTxArea = 10000.0f;
    st.fTxRamp = 50.0f;
    st.fTxFreq = 1.0f;
    st.dStation = 0.0;
    st.NTW = 0;
    for (auto* a : {&st.TWCenter, &st.TWWidth, &st.TWBegin, &st.TWEnd, &st.Vobs, &st.Vcalc, &st.Bobs, &st.Bcalc,
                    &st.fARes, &st.fAResCalc, &st.VcalcCdi, &st.Dcalc, &st.Dobs, &st.Derr})
        a->fill(0.0f);
    st.fVerr.fill(5.0f);
    st.NLayer = 0;
    for (auto* a : {&st.fSig, &st.fThk, &st.fSigErr0, &st.fThkErr0}) a->fill(fMissing);
    st.iThkPar.fill(0);
    st.iSigPar.fill(0);
    st.fPar0.fill(0.0f);
    st.fParWgt.fill(0.0f);
    st.fParErr.fill(0.0f);
}

}  // namespace inloop_inversion::pyl_data
