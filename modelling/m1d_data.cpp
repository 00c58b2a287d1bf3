#include "modelling/m1d_data.h"

#include <algorithm>

#include "modelling/tem_data.h"

namespace m1d_data {

std::array<std::string, MXHDR> HEADER;
std::string PROJECT;
std::string LINE;
std::string LENGTHUNITS;
float TXID = 0;
float TXRAMP = 0;
float TXFREQ = 0;
float TXCX = 0, TXCY = 0, TXDX = 0, TXDY = 0;
float XAZM = 0;
int32_t NRX = 0;
float RXAREA = 0;
std::array<float, MXRX> SRX{}, XRX{}, YRX{}, ZRX{};
int32_t NTIMES = 0;
std::array<float, MXTW> WTIME{}, WWIDTH{}, TWBEG{}, TWEND{};
int32_t NLAYER = 0;
std::array<float, MXLAYER> LAYERRES{}, LAYERMUR{}, LAYERTHK{};

const std::array<float, 30> DEFAULT_WTIME = {
    0.0305f, 0.061f, 0.0916f, 0.1221f, 0.1526f, 0.1978f, 0.259f, 0.3201f, 0.3956f, 0.4873f,
    0.6073f, 0.7745f, 0.9723f, 1.215f,  1.518f,  1.911f,  2.426f, 3.064f,  3.852f,  4.838f,
    6.094f,  7.687f,  9.659f,  12.14f,  15.3f,   19.25f,  24.24f, 30.53f,  38.42f,  48.38f};

void initmodel(int32_t& status) {
    HEADER.fill(std::string());
    PROJECT = "Quola Modeling";
    LINE = "1";
    LENGTHUNITS = "m ";  // a 2-character text
    TXID = 1.0f;
    TXRAMP = 50.0f;
    TXFREQ = 1.0f;
    TXCX = 0.0f;
    TXCY = 0.0f;
    TXDX = 100.0f;
    TXDY = 100.0f;
    XAZM = 90.0f;
    NRX = 1;
    RXAREA = 10000.0f;
    SRX.fill(0.0f);
    XRX.fill(0.0f);
    YRX.fill(0.0f);
    ZRX.fill(0.0f);
    NTIMES = 30;
    WTIME.fill(MISSING);
    std::copy(DEFAULT_WTIME.begin(), DEFAULT_WTIME.end(), WTIME.begin());
    WWIDTH.fill(1.0e-7f);
    TWBEG.fill(MISSING);
    TWEND.fill(MISSING);
    NLAYER = 1;
    LAYERRES.fill(100.0f);
    LAYERMUR.fill(1.0f);
    LAYERTHK.fill(100.0f);
    status = 0;
}

void check_lunit(std::string& text) {
    const size_t len = text.size();
    const size_t first = text.find_first_not_of(' ');
    const char c = first == std::string::npos ? ' ' : text[first];
    modelling::tem_data::ILENUNIT = (c == 'f' || c == 'F') ? 2 : 1;
    std::string code = modelling::tem_data::SLENUNIT[static_cast<size_t>(modelling::tem_data::ILENUNIT - 1)];
    // A text of no length keeps the code whole (std::string has no fixed size).
    if (len == 0) {
        text = code;
        return;
    }
    code.resize(len, ' ');
    text = code;
}

int32_t intlog(bool flag) { return flag ? 1 : 0; }

bool logint(int32_t state) { return state > 0; }


}  // namespace m1d_data
