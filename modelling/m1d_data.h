// Quola's model: project texts, one rectangular transmitter loop, up to 128
// receivers, 64 time windows and 32 layers. Lengths are in the model's own
// unit (LENGTHUNITS, metres or feet), window times in milliseconds, the ramp
// in microseconds. Only the
// first NRX receivers, NTIMES windows and NLAYER layers are in use; arrays
// are 0-based here (entry k-1 is the model's entry k).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/limits.h"
#include "common/missing_value.h"

namespace m1d_data {

inline constexpr int32_t MXLAYER = tem_limits::QUOLA_MXLAYER;
inline constexpr int32_t MXRX = tem_limits::QUOLA_MXRX;
inline constexpr int32_t MXTW = tem_limits::QUOLA_MXTW;
inline constexpr int32_t MXHDR = tem_limits::QUOLA_MXHDR;
inline constexpr float MISSING = missing_value::FMISSING;

// One model: the program holds the one it works on, a read builds another
// and the program takes it only when the read succeeded.
struct model {
    std::array<std::string, MXHDR> HEADER;  // 128 characters each
    std::string PROJECT;                    // 128 characters
    std::string LINE;                       // 16 characters
    std::string LENGTHUNITS;                // 2 characters: "m " or "ft" after check_lunit
    float TXID = 0;
    float TXRAMP = 0;  // microseconds
    float TXFREQ = 0;  // hertz
    float TXCX = 0, TXCY = 0, TXDX = 0, TXDY = 0;
    float XAZM = 0;  // degrees
    int32_t NRX = 0;
    float RXAREA = 0;  // square metres
    std::array<float, MXRX> SRX{}, XRX{}, YRX{}, ZRX{};
    int32_t NTIMES = 0;
    std::array<float, MXTW> WTIME{}, WWIDTH{}, TWBEG{}, TWEND{};  // milliseconds
    int32_t NLAYER = 0;
    std::array<float, MXLAYER> LAYERRES{}, LAYERMUR{}, LAYERTHK{};
    // What the model's file holds after its &QUOLA group (notes on the line
    // of the closing "/" and the lines below it), as read: a save writes it
    // back after the group, so that nothing the user wrote there is lost.
    std::string sAfterGroup;
    // The comments of its &QUOLA group ("!" to the line's end), which a save
    // does not write back: the save that replaces the file keeps it first.
    std::vector<std::string> sGroupComments;
};

// The 30 default window centres, milliseconds.
extern const std::array<float, 30> DEFAULT_WTIME;

// Every variable to its default; status 0.
void initmodel(model& md, int32_t& status);

// Normalises a length-unit text in place ("m " or "ft", cut or padded to the
// text's length; a text beginning with f or F after its leading blanks means
// feet) and returns the unit's index ILENUNIT (1 metres, 2 feet).
int32_t check_lunit(std::string& text);

int32_t intlog(bool flag);
bool logint(int32_t state);

}  // namespace m1d_data
