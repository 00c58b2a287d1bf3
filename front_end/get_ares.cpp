// Apparent resistivities of the control file's sounding records.
#include <algorithm>
#include <cmath>

#include "common/fortran_format.h"
#include "common/log_file.h"
#include "front_end/get_ares.h"
#include "inversion_files/ivx_data.h"
#include "numerics/survey_geometry.h"
#include "tem_physics/ares_math.h"

namespace front_end::ares_math {

using tem_physics::ares_math::ares_dbdt;
using tem_physics::ares_math::work_state;

void get_ares(ivx_data::control_file& cf, int32_t& istat, fill what) {
    work_state work;
    get_ares(cf, istat, work, what);
}

void get_ares(ivx_data::control_file& cf, int32_t& istat, work_state& work, fill what) {
    istat = 0;
    namespace geo = survey_geometry;
    // rotation of survey coordinates into the loop's axes
    geo::turn<float> t{1.0f, 0.0f};
    if (cf.iSurveyType == 1 || cf.iSurveyType == 2) {
        const float theta = cf.iSurveyType == 1 ? cf.TxAzimuth : cf.LineAzimuth - cf.TxAzimuth;
        t = geo::turn_deg(theta, geo::DEG_TO_RAD_SHORT);
    }
    const float u = (cf.iLengthUnit >= 1 && cf.iLengthUnit <= 2) ? ivx_data::FLENGTHUNIT[cf.iLengthUnit - 1] : 1.0f;
    const float Lx = u * cf.XTxLength, Ly = u * cf.YTxLength;

    std::array<std::array<int32_t, 3>, ivx_data::MXTW> flags;
    std::array<float, ivx_data::MXTW> centre, width, value, result;
    std::array<int32_t, ivx_data::MXTW> ITWMOD;
    for (int32_t i = 1; i <= cf.NTrn; ++i) {
        ivx_data::trn_rec& rec = cf.hTrn[i - 1];
        float x = 0.0f, y = 0.0f;
        if (cf.iSurveyType == 1) {
            const float dx = static_cast<float>((rec.DXRX - cf.XTxCenter) * u);
            const float dy = static_cast<float>((rec.DYRX - cf.YTxCenter) * u);
            geo::map_to_loop(dx, dy, t, x, y);
        } else if (cf.iSurveyType == 2) {
            const float dx = static_cast<float>((rec.DRXSTN - rec.DTXSTN) * cf.StnScale * u);
            const float dy = cf.YRxOffset * u;
            geo::line_to_loop(dx, dy, t, x, y);
        }
        const int32_t ntw = std::clamp<int32_t>(rec.NTW, 0, ivx_data::MXTW);
        // A value may be filled in where the record lacks it.
        const auto lacks = [&](const std::array<float, ivx_data::MXTW>& v, int32_t j) {
            return what == fill::all || !ivx_data::is_set(v[static_cast<std::size_t>(j)]);
        };
        bool bLacks = false;
        for (int32_t j = 0; j < ntw && !bLacks; ++j)
            bLacks = lacks(rec.FAROBS, j) || (ivx_data::is_set(rec.FNVMOD[j]) && lacks(rec.FARMOD, j));
        if (!bLacks) continue;

        // Windows without a usable centre (skipped ones may hold a missing or
        // non-positive centre) are passed over and get no value; a record the
        // computation rejects keeps the values it had.
        // The windows of values v that pass `use`, gathered for one call.
        auto gather = [&](const std::array<float, ivx_data::MXTW>& v, auto use) {
            int32_t n = 0;
            for (int32_t j = 0; j < ntw; ++j) {
                if (!(rec.FTWC[j] > 0.0f) || !use(j)) continue;
                flags[n] = rec.INVWGT[j];
                centre[n] = rec.FTWC[j];
                width[n] = rec.FTWW[j];
                value[n] = v[j];
                ITWMOD[n] = j + 1;
                ++n;
            }
            return n;
        };
        // Apparent resistivities of the gathered windows; false when the
        // computation rejects the record. Its messages are reported here.
        auto solve = [&](int32_t n) {
            tem_physics::reports messages;
            const int32_t st = ares_dbdt(cf.iSurveyType, Lx, Ly, cf.TxRamp, cf.TxFreq, x, y, n, centre, width, flags, value,
                                         result, messages, &work);
            for (const auto& m : messages) log_file::logerr(static_cast<int32_t>(m.size()), m);
            return st == 0;
        };
        int32_t n = gather(rec.FNVOBS, [](int32_t) { return true; });
        if (n > 0) {
            if (!solve(n)) continue;
            if (what == fill::all) std::fill_n(rec.FAROBS.begin(), ntw, ivx_data::fMissing);
            for (int32_t k = 0; k < n; ++k)
                if (lacks(rec.FAROBS, ITWMOD[k] - 1)) rec.FAROBS[ITWMOD[k] - 1] = result[k];
        }

        // model values, in the windows that have one
        n = gather(rec.FNVMOD, [&](int32_t j) { return ivx_data::is_set(rec.FNVMOD[j]); });
        if (n > 0) {
            if (!solve(n)) continue;
            for (int32_t k = 0; k < n; ++k)
                if (lacks(rec.FARMOD, ITWMOD[k] - 1)) rec.FARMOD[ITWMOD[k] - 1] = result[k];
        }
        log_file::logtext(fortran_format::write("(A,I0,A,I0,A)", {"Stn ", i, "/", cf.NTrn, " ARes done"}).value_or(""));
    }
}

}  // namespace front_end::ares_math
