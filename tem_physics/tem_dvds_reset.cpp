// The forward model's module data back to their state at program start.
#include "tem_physics/tem_dvds.h"
#include "tem_physics/tem_dvds_core.h"

namespace tem_dvds {

void reset() {
    S = sounding{};
    for (auto* t : {&FHEDVZ, &FHEDVZ2, &FHEDV0, &FHEDV02, &FHEDV1, &FHEDV12, &FVMDVR, &FVMDVR2, &FVMDVZ, &FVMDVZ2})
        t->fill(0.0);
    for (auto* c : {&FHEDVZC, &FHEDV0C, &FHEDV1C, &FVMDVRC, &FVMDVZC}) c->fill(0.0);
}

}  // namespace tem_dvds
