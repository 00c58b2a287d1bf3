// Quola's one model: project texts, one rectangular transmitter loop, up to
// 128 receivers, 64 time windows and 32 layers, as module variables that live
// for the whole run. Lengths are in the model's own unit (LENGTHUNITS, metres
// or feet), window times in milliseconds, the ramp in microseconds. Only the
// first NRX receivers, NTIMES windows and NLAYER layers are in use; arrays
// are 0-based here (entry k-1 is the model's entry k).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/limits.h"
#include "common/missing_value.h"

namespace m1d_data {

inline constexpr int32_t MXLAYER = tem_limits::QUOLA_MXLAYER;
inline constexpr int32_t MXRX = tem_limits::QUOLA_MXRX;
inline constexpr int32_t MXTW = tem_limits::QUOLA_MXTW;
inline constexpr int32_t MXHDR = tem_limits::QUOLA_MXHDR;
inline constexpr float MISSING = missing_value::FMISSING;

extern std::array<std::string, MXHDR> HEADER;  // 128 characters each
extern std::string PROJECT;                    // 128 characters
extern std::string LINE;                       // 16 characters
extern std::string LENGTHUNITS;                // 2 characters: "m " or "ft" after check_lunit
extern float TXID;
extern float TXRAMP;  // microseconds
extern float TXFREQ;  // hertz
extern float TXCX, TXCY, TXDX, TXDY;
extern float XAZM;    // degrees
extern int32_t NRX;
extern float RXAREA;  // square metres
extern std::array<float, MXRX> SRX, XRX, YRX, ZRX;
extern int32_t NTIMES;
extern std::array<float, MXTW> WTIME, WWIDTH, TWBEG, TWEND;  // milliseconds
extern int32_t NLAYER;
extern std::array<float, MXLAYER> LAYERRES, LAYERMUR, LAYERTHK;

// The 30 default window centres, milliseconds.
extern const std::array<float, 30> DEFAULT_WTIME;

// Every variable to its default; status 0.
void initmodel(int32_t& status);

// Normalises a length-unit text in place ("m " or "ft", cut or padded to the
// text's length; a text beginning with f or F after its leading blanks means
// feet) and sets tem_data::ILENUNIT.
void check_lunit(std::string& text);

int32_t intlog(bool flag);
bool logint(int32_t state);

}  // namespace m1d_data
