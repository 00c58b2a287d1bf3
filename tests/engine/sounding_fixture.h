// A sounding of a small control file loaded into the run's working set,
// for the tests of the inversion callbacks and the engine's run.
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/inv_data.h"
#include "engine/tem_data.h"
#include "inversion_files/ivx_data.h"
#include "tests/engine/engine_test_support.h"

namespace engine_test {

class SoundingTest : public EngineTest {
protected:
    // A control file with one sounding of nwin windows from 0.02 to 8 ms.
    // In-loop: 100 m loop, vertical component. Fixed loop: 400 x 300 m loop,
    // receiver 150 m east and 50 m north of its centre, x and z components.
    // Observed values fall off like a late-time half-space response. Ramp in
    // microseconds, base frequency in hertz.
    std::string control_text(bool fixed_loop, int nwin = 12, float ramp = 20.0f, float freq = 25.0f) const {
        std::ostringstream s;
        s << " &KASPERO\n JobName='Engine test', LineName='7'\n";
        if (fixed_loop)
            s << " SurveyType='Fixed-Loop', XTxLength=400, YTxLength=300, XTxCenter=1000, YTxCenter=2000,"
                 " TxAzimuth=90, TxStn=1\n";
        else
            s << " SurveyType='In-Loop', XTxLength=100, YTxLength=100\n";
        s << " LengthUnits='m', TEMUnits='nV/Am2', TxRamp=" << ramp << ", TxFreq=" << freq
          << ", RxArea=100, ErrorFloor=1, NumStn=16\n /\n";
        s << "Station,East,North,Elevation,RxStn,TxStn,TWcenter,TWwidth,TEMobs,TEMerr,TEMwgtX,TEMwgtY,TEMwgtZ\n";
        for (int i = 0; i < nwin; ++i) {
            const double t = 0.02 * std::pow(400.0, i / double(nwin - 1));
            const double v = 1.0e3 * std::pow(t / 0.02, -2.5);
            if (fixed_loop)
                s << "1150,1150,2050,0,1150,1," << t << ',' << 0.25 * t << ',' << v << ",3,1,0,1\n";
            else
                s << "100,1000,2000,0,100,100," << t << ',' << 0.25 * t << ',' << v << ",3,0,0,1\n";
        }
        return s.str();
    }

    // Reads the control file and loads its first sounding; the inversion
    // vectors are allocated for it.
    void load(bool fixed_loop, int nwin = 12, float ramp = 20.0f, float freq = 25.0f) {
        std::string f = write("test.ivx", control_text(fixed_loop, nwin, ramp, freq));
        ASSERT_EQ(ivx_data::ivx_read(cf, f, log_file::shown), 0);
        int32_t status = 0;
        status = inv.inv_data_allocate(cf);
        ASSERT_EQ(status, 0);
        status = engine::tem_data::load_tem_sounding(run, 1);
        ASSERT_EQ(status, 0);
        status = td.load_tem_layers(cf, 1);
        ASSERT_EQ(status, 0);
    }

    // A working model of the given layers as its own prior.
    void model(const std::vector<float>& res, const std::vector<float>& thk) {
        td.NL = static_cast<int32_t>(res.size());
        float z = 0.0f;
        for (int32_t j = 0; j < td.NL; ++j) {
            td.FRES[j] = td.FRES0[j] = res[j];
            td.FTHK[j] = j < static_cast<int32_t>(thk.size()) ? thk[j] : 100.0f;
            td.FZDEPTH[j] = z + 0.5f * td.FTHK[j];
            z += td.FTHK[j];
            td.FRERR0[j] = 100.0f;
            td.FDZW[j] = 1.0f;
        }
    }
};

}  // namespace engine_test
