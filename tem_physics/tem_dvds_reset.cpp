// The forward model's module data back to their state at program start.
#include <limits>

#include "tem_physics/tem_dvds.h"
#include "tem_physics/tem_dvds_core.h"

namespace tem_dvds {

void reset() {
    NL = NTW = NTS = NF = NKR = NRS = NTXWF = 0;
    FTXFREQ = FRAMP = 0.0f;
    TSmin = TSmax = 0.0;
    Rmin = Rmax = FLNRMIN = 0.0f;
    DW1 = DWMAX = 0.0;
    FKRMIN = FKRMAX = 0.0f;
    BSETUP = false;
    FTWB.fill(0.0f);
    FTWE.fill(0.0f);
    FTXWFTS.fill(0.0f);
    FTXWFIS.fill(0.0f);
    FRS.fill(0.0f);
    DWA.fill(0.0);
    FKRA.fill(0.0f);
    DSIG.fill(0.0);
    BNOTCOMPUTED.fill(false);
    DKRA.fill(0.0);
    DTHK.fill(0.0);
    for (auto* t : {&FTEMKR, &FDFDSKR, &FTEMKRH}) t->clear();
    NKRX = NTWX = NLX = 0;
    ++core::derivative_tables;
    MAXTABLEFLOATS = std::numeric_limits<int64_t>::max();
    for (auto* t : {&FHEDVZ, &FHEDVZ2, &FHEDV0, &FHEDV02, &FHEDV1, &FHEDV12, &FVMDVR, &FVMDVR2, &FVMDVZ, &FVMDVZ2})
        t->fill(0.0);
    for (auto* c : {&FHEDVZC, &FHEDV0C, &FHEDV1C, &FVMDVRC, &FVMDVZC}) c->fill(0.0);
}

}  // namespace tem_dvds
