/*
 * Gives a model its starting values and normalises the codes stored with it, namely length units
 * and integer switches.
 */
#include "modelling/m1d_data.h"

#include <algorithm>

#include "modelling/tem_data.h"

namespace m1d_data {

const std::array<float, 30> DEFAULT_WTIME = {
    0.0305f, 0.061f, 0.0916f, 0.1221f, 0.1526f, 0.1978f, 0.259f, 0.3201f, 0.3956f, 0.4873f,
    0.6073f, 0.7745f, 0.9723f, 1.215f,  1.518f,  1.911f,  2.426f, 3.064f,  3.852f,  4.838f,
    6.094f,  7.687f,  9.659f,  12.14f,  15.3f,   19.25f,  24.24f, 30.53f,  38.42f,  48.38f};

// Arrays are filled to their full size, not just to the counts in use, so raising NLAYER from 1 to
// 2 finds a layer of 100 ohm-metres and thickness 100 already there.
void initmodel(model& md, int32_t& status) {
    md.HEADER.fill(std::string());
    md.PROJECT = "Quola Modeling";
    md.LINE = "1";
    md.LENGTHUNITS = "m ";  // a 2-character text
    md.TXID = 1.0f;
    md.TXRAMP = 50.0f;
    md.TXFREQ = 1.0f;
    md.TXCX = 0.0f;
    md.TXCY = 0.0f;
    md.TXDX = 100.0f;
    md.TXDY = 100.0f;
    md.XAZM = 90.0f;
    md.NRX = 1;
    md.RXAREA = 10000.0f;
    md.SRX.fill(0.0f);
    md.XRX.fill(0.0f);
    md.YRX.fill(0.0f);
    md.ZRX.fill(0.0f);
    md.NTIMES = 30;
    // The fill must come before the copy: the 30 defaults then replace the first entries, and the
    // rest stay MISSING.
    md.WTIME.fill(MISSING);
    std::copy(DEFAULT_WTIME.begin(), DEFAULT_WTIME.end(), md.WTIME.begin());
    md.WWIDTH.fill(1.0e-7f);
    md.TWBEG.fill(MISSING);
    md.TWEND.fill(MISSING);
    md.NLAYER = 1;
    md.LAYERRES.fill(100.0f);
    md.LAYERMUR.fill(1.0f);
    md.LAYERTHK.fill(100.0f);
    md.sAfterGroup.clear();
    md.sGroupComments.clear();
    status = 0;
}

// Only the first non-blank character decides, so "  Feet" gives 2 and becomes "ft" padded to six
// characters, while a blank or empty text means metres.
int32_t check_lunit(std::string& text) {
    const size_t len = text.size();
    const size_t first = text.find_first_not_of(' ');
    const char c = first == std::string::npos ? ' ' : text[first];
    const int32_t ILENUNIT = (c == 'f' || c == 'F') ? 2 : 1;
    std::string code(modelling::tem_data::SLENUNIT[static_cast<size_t>(ILENUNIT - 1)]);
    // A text of no length keeps the code whole (std::string has no fixed size).
    if (len != 0) code.resize(len, ' ');
    text = code;
    return ILENUNIT;
}

int32_t intlog(bool flag) { return flag ? 1 : 0; }

// Negative states count as false, as zero does.
bool logint(int32_t state) { return state > 0; }


}  // namespace m1d_data
