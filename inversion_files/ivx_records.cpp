// The sounding records: allocation, reset and the search by station pair.
#include "inversion_files/ivx_data.h"

#include "common/log_file.h"
#include "common/real_util.h"

#include <cmath>
#include <new>
#include <stdexcept>

namespace ivx_data {


// Keeps the sounding records of a control file in hTrn, where MTrn counts the records that exist
// and NTrn those in use. Records are built holding missing or neutral values, so a field never
// filled reads as missing or leaves its weight at the start value. The store is allocated or grown
// first; the search by stations and frequency then takes records into use one by one. Positions
// handed out count from 1, so record i is hTrn[i - 1].
trn_rec::trn_rec() {
    FTWC.fill(fMissing);
    FTWW.fill(0.0f);
    FNVOBS.fill(fMissing);
    FNVERR.fill(1.0f);
    FNVMOD.fill(fMissing);
    for (auto& w : INVWGT) w = {0, 0, 0};
    FAROBS.fill(fMissing);
    FARERR.fill(fMissing);
    FARMOD.fill(fMissing);
    FRES.fill(fMissing);
    FTHK.fill(fMissing);
    FZDEPTH.fill(0.0f);
    FRES0.fill(fMissing);
    FRERR0.fill(100.0f);
    FDZW.fill(1.0f);
    FRERR.fill(100.0f);
    FRSNS.fill(0.0f);
}

// With MTrn = 100, n = 60 keeps the 100 records and resets them, while n = 150 discards them and
// builds 150 new ones.
int32_t ivx_allocate_htrn(control_file& cf, int32_t n) {
    if (cf.MTrn < n) {
        // The old records go before the new ones are asked for, so that both need not fit in
        // memory together.
        cf.hTrn.clear();
        cf.hTrn.shrink_to_fit();
        cf.MTrn = 0;
        try {
            cf.hTrn.resize(static_cast<std::size_t>(n));
        } catch (const std::bad_alloc&) {
            cf.hTrn.clear();
        } catch (const std::length_error&) {
            cf.hTrn.clear();
        }
        // A caught exception leaves the vector empty, so this one size test covers both kinds of
        // failure.
        if (cf.hTrn.size() != static_cast<std::size_t>(n)) {
            cf.MTrn = 0;
            cf.NTrn = 0;
            return 1;
        }
        cf.MTrn = n;
        cf.NTrn = 0;
        return 0;  // freshly built records hold their reset values
    }
    ivx_initialize_htrn(cf);
    return 0;
}

// Unlike ivx_allocate_htrn this keeps the records and NTrn; MTrn rises only once the resize has
// succeeded.
int32_t ivx_grow_htrn(control_file& cf, int32_t n) {
    if (n <= cf.MTrn) return 0;
    try {
        cf.hTrn.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    cf.MTrn = n;
    return 0;
}

log_file::message htrn_allocation_failed(int32_t n) {
    return {{"IVX_Allocate_hTrn.ERROR", "while allocating hTrn(1:" + std::to_string(n) + ")"}};
}

void reset(control_file& cf) {
    cf.hTrn.clear();
    cf.MTrn = cf.NTrn = 0;
    cf.MTW = cf.MLayer = 0;
    cf.sReadLosses.clear();
    cf.sReadFile.clear();
    ivx_namelist_initialize(cf);
}

void ivx_initialize_htrn(control_file& cf) {
    cf.NTrn = 0;
    for (auto& r : cf.hTrn) r = trn_rec();
}

// Returns 0 for a record found, 1 for a new one taken into use, and 2 when none is free; position
// then stays at NTrn.
int32_t ivx_search_txrx(control_file& cf, double TxStn, float TxFreq, double RxStn, int32_t& position) {
    const double dRxTol = 100.0 * real_util::spacing(RxStn);
    const double dTxTol = 100.0 * real_util::spacing(TxStn);
    const double dFTol = 5.0 * static_cast<double>(real_util::spacing(TxFreq));
    for (int32_t i = 1; i <= cf.NTrn; ++i) {
        const trn_rec& r = cf.hTrn[static_cast<std::size_t>(i - 1)];
        if (std::fabs(r.DRXSTN - RxStn) <= dRxTol && std::fabs(r.DTXSTN - TxStn) <= dTxTol &&
            std::fabs(static_cast<double>(r.FTXFREQ) - static_cast<double>(TxFreq)) <= dFTol) {
            position = i;
            return 0;
        }
    }
    int32_t status = 2;
    if (cf.NTrn < cf.MTrn) {
        ++cf.NTrn;
        status = 1;
    }
    position = cf.NTrn;
    if (position < 1) return 2;  // nothing allocated: no record to fill
    trn_rec& r = cf.hTrn[static_cast<std::size_t>(position - 1)];
    r.DTXSTN = TxStn;
    r.FTXFREQ = TxFreq;
    r.DRXSTN = RxStn;
    return status;
}

}  // namespace ivx_data
