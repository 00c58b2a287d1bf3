// Key tables of the enumerated metadata values: fixed-width upper-case keys
// (a value holds the 1-based position of its key), the display texts of the
// same positions and, for some units, factors. Pantero's older tables differ
// in a few keys; the functions give the running program's table.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "numerics/survey_geometry.h"

namespace enm_data {

using keys = std::span<const std::string_view>;

// ---- units (the unit group) ----
inline constexpr std::array<std::string_view, 2> CLengthUnit{"M", "F"};
// A stored position p is entry p - 1 in keys, texts and factors alike, so the tables of one unit
// must keep the same order.
inline constexpr std::array<std::string_view, 2> sLengthUnit{"m", "ft"};
inline constexpr std::array<float, 2> fLengthUnit{1.0f, 0.3048f};   // metres per unit
// Kept beside the float table because 0.3048f widened to double is already off in the ninth
// decimal, which would show in large coordinates.
inline constexpr std::array<double, 2> dLengthUnit{1.0, 0.3048};
inline constexpr std::array<std::string_view, 3> CTimeUnit{"USEC", "MSEC", "SEC"};
// The factors come from fTimeUnit(), whose direction depends on the program: divide by them in one
// case, multiply in the other.
inline constexpr std::array<std::string_view, 3> sTimeUnit{"usec", "msec", "sec"};
// Units per second; Pantero's table holds seconds per unit.
std::span<const float> fTimeUnit();
// The first four are per ampere and the last four are the same units plain, so positions p and p +
// 4 share a prefix.
inline constexpr std::array<std::string_view, 8> CVUnit{"NV/A", "UV/A", "MV/A", "V/A",
                                                        "NV",   "UV",   "MV",   "V"};
// Case matters only here: the key "MV" stands for millivolts, as its factor 1.0E-3 shows, not for
// megavolts.
inline constexpr std::array<std::string_view, 8> sVUnit{"nV/A", "uV/A", "mV/A", "V/A",
                                                        "nV",   "uV",   "mV",   "V"};
// "UV/A" is position 2 and takes fVUnit[1] = 1.0E-6, so 250 uV/A become 2.5E-4 V/A.
inline constexpr std::array<float, 8> fVUnit{1.0E-9f, 1.0E-6f, 1.0E-3f, 1.0f,
                                             1.0E-9f, 1.0E-6f, 1.0E-3f, 1.0f};  // volts per unit
inline constexpr std::array<std::string_view, 8> CEUnit{"NV/AM", "UV/AM", "MV/AM", "V/AM",
                                                        "NV/M",  "UV/M",  "MV/M",  "V/M"};
inline constexpr std::array<std::string_view, 8> sEUnit{"nV/Am", "uV/Am", "mV/Am", "V/Am",
                                                        "nV/m",  "uV/m",  "mV/m",  "V/m"};
// Same halves as fVUnit: "MV/M" is position 7, and fEUnit[6] = 1.0E-3 turns 5 mV/m into 0.005 V/m.
inline constexpr std::array<float, 8> fEUnit{1.0E-9f, 1.0E-6f, 1.0E-3f, 1.0f,
                                             1.0E-9f, 1.0E-6f, 1.0E-3f, 1.0f};
// Pantero: micro- instead of plain tesla.
keys CBunit();
// Switches together with CBunit(), so a position found in those keys shows the matching text.
std::span<const std::string_view> sBUnit();
inline constexpr std::array<float, 6> fBUnit{1.0E-12f, 1.0E-9f, 1.0f, 1.0E-12f, 1.0E-9f, 1.0f};
inline constexpr std::array<std::string_view, 2> CPhaseUnit{"MRAD", "DEG"};
inline constexpr std::array<std::string_view, 2> sPhaseUnit{"mrad", "deg"};
// Multiply to get radians: 500 mrad * 0.001 = 0.5.
inline constexpr std::array<float, 2> fPhaseUnit{0.001f, survey_geometry::DEG_TO_RAD};  // radians per unit
inline constexpr std::array<std::string_view, 2> CPhaseSign{"EM", "IP"};
inline constexpr std::array<std::string_view, 2> CdBdTUnit{"UV/A", "NV/AM2"};
// Spelled with a small t, unlike CdBdTUnit; a case-sensitive search for one name misses the other.
inline constexpr std::array<std::string_view, 2> sdBdtUnit{"uV/A", "nV/Am2"};
keys CResUnit();  // "OHM-M"; Pantero "OHM-"
// One display text serves both key tables of CResUnit(), so Pantero's shorter key is shown in full
// as well.
inline constexpr std::array<std::string_view, 1> sResUnit{"ohm-m"};
// Not interchangeable with CPhaseUnit: MRAD is position 1 in both, but position 2 is MSEC here and
// DEG there.
inline constexpr std::array<std::string_view, 3> CIPUnit{"MRAD", "MSEC", "PFE"};
inline constexpr std::array<std::string_view, 3> sIPUnit{"mrad", "msec", "PFE"};

// ---- survey ----
inline constexpr std::array<std::string_view, 5> CAcqMethod{"TIMESERIES", "STACK", "DECAY",
                                                            "TRANSIENT", "FREQUENCY"};
inline constexpr std::array<std::string_view, 5> sAcqMethod{"TimeSeries", "Stack", "Decay",
                                                            "Transient", "Frequency"};
// Also serves as its own display table through sSurveyType, so a changed spelling alters both the
// accepted key and the shown text.
inline constexpr std::array<std::string_view, 7> CSurveyType{"LOTEM", "TEM",  "CSAMT", "NSAMT",
                                                             "TDIP",  "CR",   "RPIP"};
inline constexpr std::array<std::string_view, 6> CTemArray{"FXL", "MVL", "INL",
                                                           "COL", "LOT", "CNT"};
inline constexpr std::array<std::string_view, 3> CCsamtArray{"SCALAR", "VECTOR", "TENSOR"};
inline constexpr std::array<std::string_view, 7> CIPArray{"D-D", "P-D", "P-P", "GRD",
                                                          "SCH", "D-H", "LAB"};
// One entry longer than CIPArray: "Gen" at position 8 has no key. A loop over both tables must
// stop at the size of the keys, 7.
inline constexpr std::array<std::string_view, 8> sIPArray{"D-D", "P-D", "P-P", "GRD",
                                                          "SCH", "D-H", "LAB", "Gen"};

// ---- line ----
inline constexpr std::array<std::string_view, 3> CLineType{"STRAIGHT", "MEANDER", "POINTS"};
inline constexpr std::array<std::string_view, 3> sLineType{"Straight", "Meander", "Points"};

// ---- receiver system ----
keys CVkrType();  // Veltris adds "NIM" before "OTHER"
// Follows CVkrType() in length too: six texts for Veltris, five otherwise. Take the bound from the
// span, not from a constant.
std::span<const std::string_view> sVkrType();
inline constexpr std::array<std::string_view, 3> CVkrSigSrc{"FIELD", "ISYS", "ESYS"};
inline constexpr std::array<std::string_view, 3> sVkrSigSrc{"Field", "ISys", "ESys"};
inline constexpr std::array<std::string_view, 5> CGainMode{"NOISY", "QUIET", "STANDARD",
                                                           "HIGHGAIN", "UNKNOWN"};
inline constexpr std::array<std::string_view, 5> sGainMode{"Noisy", "Quiet", "Standard",
                                                           "HighGain", "Unknown"};

// ---- GPS (Pantero's datum index) ----
inline constexpr std::array<std::string_view, 4> CGpsDatum{"NAD27", "NAD83", "WGS72", "WGS84"};

// ---- channels ----
// The blank ninth key occurs in every text: an unknown component never asks.
inline constexpr std::array<std::string_view, 9> CChnCmp{"EX", "EY", "EZ",  "HX", "HY",
                                                         "HZ", "REF", "OFF", ""};
// The ninth text is blank like its key, so a component without a name keeps a valid position and
// shows as nothing.
inline constexpr std::array<std::string_view, 9> SCHNCMP{"Ex", "Ey", "Ez",  "Hx", "Hy",
                                                         "Hz", "Ref", "Off", ""};
// The first two keys share their first four characters, so a comparison cut that short could not
// tell them apart.
inline constexpr std::array<std::string_view, 4> CChNumberType{"STN NUMBER", "STN # OFFSET",
                                                               "N-SPACING", "ANTENNA #"};

// ---- the review program's further tables (display texts; keys upper case) ----
// Survey types, TEM arrays and datums display as their keys.
inline constexpr const auto& sSurveyType = CSurveyType;
// A reference, not a copy: an entry added to CTemArray appears here too, and the two cannot drift
// apart.
inline constexpr const auto& sTemArray = CTemArray;
inline constexpr std::array<std::string_view, 3> CHeaderType{"SURVEY", "DATA", "CALIBRATE"};
inline constexpr std::array<std::string_view, 3> sHeaderType{"Survey", "Data", "Calibrate"};
inline constexpr std::array<std::string_view, 3> sCsamtArray{"Scalar", "Vector", "Tensor"};
inline constexpr std::array<std::string_view, 2> CZpositive{"UP", "DOWN"};
inline constexpr std::array<std::string_view, 2> sZpositive{"up", "down"};
inline constexpr std::array<std::string_view, 3> CXYZ{"X", "Y", "Z"};
inline constexpr std::array<std::string_view, 3> sXYZ{"x", "y", "z"};
inline constexpr const auto& sDatum = CGpsDatum;
// Equals the number of entries in CGpsDatum and is kept by hand; a datum added there needs this
// raised as well.
inline constexpr int iDatum = 4;
inline constexpr std::array<std::string_view, 3> CStackType{"STRAIGHT", "TAPER", "ROBUST"};
inline constexpr std::array<std::string_view, 3> sStackType{"Straight", "Taper", "Robust"};
// ROBUST is position 2 here but 3 in CStackType, so a stack type must not be looked up in this
// table or the reverse.
inline constexpr std::array<std::string_view, 2> CAvgType{"STRAIGHT", "ROBUST"};
inline constexpr std::array<std::string_view, 2> sAvgType{"Straight", "Robust"};
// Position p shows 2p - 1, so position 4 gives "7".
inline constexpr std::array<std::string_view, 5> sHAFreq{"1", "3", "5", "7", "9"};
inline constexpr std::array<std::string_view, 2> CDFileType{"CAC", "QDB"};
inline constexpr std::array<std::string_view, 2> sDFileType{"cac", "qdb"};

}  // namespace enm_data
