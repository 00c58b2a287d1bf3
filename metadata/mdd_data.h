// Survey metadata records: one record per metadata group, each value with the
// priority of the source that set it beside it (0 while the value still holds
// its start value). The member initialisers are the start values, so a
// default-constructed record is a record no source has touched yet.
//
// The records carry the values the control file and the survey model read;
// the group readers add their other values and their error counters here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mdd_data {

inline constexpr float fMissing = -1.0E32f;
inline constexpr double dMissing = -1.0E32;

// Job group: NAME, AREA, FOR, BY (128 characters), NUMBER, DATE (16).
struct Job_MD {
    std::string sName, sArea, sFor, sBy;  // blank until set
    std::string sNumber, sDate;
    int32_t lName = 0, lArea = 0, lFor = 0, lBy = 0, lNumber = 0, lDate = 0;
};

// Survey group: ARRAY, the TEM-array index 1..6 of FXL, MVL, INL, COL, LOT, CNT.
struct Survey_MD {
    int32_t iTemArray = 3;  // INL
    int32_t lTemArray = 0;
};

// Unit group indices.
struct Unit_MD {
    int32_t iLength = 1;  // 1 m, 2 ft
    int32_t iTime = 2;    // 1 usec, 2 msec, 3 sec
    int32_t iEfield = 2;  // nV/Am, uV/Am, mV/Am, V/Am, nV/m, uV/m, mV/m, V/m
    int32_t iBfield = 1;  // pT/A, nT/A, T/A, pT, nT, T
    int32_t idBdt = 1;    // 1 uV/A, 2 nV/Am2
    int32_t lLength = 0, lTime = 0, lEfield = 0, lBfield = 0, ldBdt = 0;
};

// Line group: NAME (16 characters), NUMBER, AZIMUTH (degrees clockwise from north).
struct Line_MD {
    std::string sName = "0";
    double dNumber = 0.0;
    float fAzimuth = 90.0f;
    int32_t lName = 0, lNumber = 0, lAzimuth = 0;
};

// Station-numbering group: receiver and client station numbering of the line.
struct Stn_MD {
    double dStnVkrBeg = dMissing;  // VKRBEG
    double dStnVkrInc = dMissing;  // VKRINC
    double dStnBeg = dMissing;     // BEG
    double dStnInc = dMissing;     // INC
    double dStnLeft = dMissing;    // LEFT
    double dStnRight = dMissing;   // RIGHT
    int32_t lStnVkrBeg = 0, lStnVkrInc = 0, lStnBeg = 0, lStnInc = 0, lStnLeft = 0, lStnRight = 0;
};

// Transmitter group.
struct Tx_MD {
    double dStn = 0.0;                                // STN
    std::array<double, 3> dUTMC{0.0, 0.0, 0.0};       // CENTER, CENTERX, CENTERY: east, north, elevation
    std::array<float, 3> fHPR{90.0f, 0.0f, 0.0f};     // HPR; XAZIMUTH sets the heading
    std::array<float, 2> fLength{100.0f, 100.0f};     // LENGTH, LENGTHX, LENGTHY, metres
    float fArea = 10000.0f;                           // AREA, square metres
    int32_t NTurn = 1;                                // TURNS
    float fFreq = 1.0f;                               // FREQ, hertz
    float fRamp = 0.0f;                               // RAMP, microseconds
    int32_t lStn = 0, lUTMC = 0, lHPR = 0;
    std::array<int32_t, 2> lLength{0, 0};
    int32_t lArea = 0, lTurn = 0, lFreq = 0, lRamp = 0;
};

// Receiver group.
struct Rx_MD {
    std::array<float, 3> fHPR{90.0f, 0.0f, 0.0f};  // HPR: heading, pitch, roll
    float fArea0 = fMissing;                       // area of the receiver's own component, square metres
    int32_t lHPR = 0;
};

}  // namespace mdd_data
