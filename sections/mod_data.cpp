#include "sections/mod_data.h"

#include <algorithm>

namespace mod_data {

using tem_limits::MXSECTCOL;
using tem_limits::MXSECTPIXEL;
using tem_limits::MXSECTPOST;

int32_t NM = 0, NPM = 0, NPXL = 0, NPSTN = 0;
int32_t ISTNOFFSET = 0, IXOFFSET = 0, IYOFFSET = 0;
int32_t ISTNDEC = 0;
bool BTOPOGRAPHY = false;

std::vector<float> FSM(MXSECTCOL), FXM(MXSECTCOL), FYM(MXSECTCOL), FZM(MXSECTCOL), FHM(MXSECTCOL);
std::vector<float> FSPM(MXSECTCOL), FHPM(MXSECTCOL), FXPM(MXSECTCOL), FYPM(MXSECTCOL);
std::vector<int32_t> IJBEG(MXSECTCOL), IJEND(MXSECTCOL), NYP(MXSECTCOL);
std::vector<float> FZPM(MXSECTPIXEL), FRPM(MXSECTPIXEL), FPPM(MXSECTPIXEL), FRSM(MXSECTPIXEL),
    FPSM(MXSECTPIXEL), FCNTA(MXSECTPIXEL);
std::vector<float> FSPSTN(MXSECTPOST), FXPSTN(MXSECTPOST), FYPSTN(MXSECTPOST);
std::vector<std::string> SSPSTN(MXSECTPOST);

void clear_model() {
    NM = NPM = NPXL = NPSTN = 0;
    ISTNOFFSET = IXOFFSET = IYOFFSET = 0;
    std::fill(IJBEG.begin(), IJBEG.end(), 0);
    std::fill(IJEND.begin(), IJEND.end(), 0);
    std::fill(NYP.begin(), NYP.end(), 0);
}

void reset() {
    clear_model();
    ISTNDEC = 0;
    BTOPOGRAPHY = false;
    for (auto* v : {&FSM, &FXM, &FYM, &FZM, &FHM, &FSPM, &FHPM, &FXPM, &FYPM, &FZPM, &FRPM, &FPPM,
                    &FRSM, &FPSM, &FCNTA, &FSPSTN, &FXPSTN, &FYPSTN})
        std::fill(v->begin(), v->end(), 0.0f);
    std::fill(SSPSTN.begin(), SSPSTN.end(), std::string());
}

}  // namespace mod_data
