// Survey metadata records: one record per metadata group. Each record holds
// its values, then one priority per value (the priority of the source that
// last set it; 0 while the value still holds its start value), then one
// error counter per value that can fail a conversion or a limit, ending with
// NErrUnknown. The member initialisers are the start values of Kaspero's and
// Veltris' records, so a default-constructed record is one no source has
// touched; the group initialisers apply the other programs' start values.
//
// Arrays are 0-based in storage; element k of an array the readers number
// from 1 is at [k-1]. Vertex and point arrays are numbered from 0 and stored
// at [i].
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/limits.h"
#include "common/missing_value.h"

namespace mdd_data {

inline constexpr float fMissing = missing_value::FMISSING;
inline constexpr double dMissing = missing_value::DMISSING;
inline constexpr int32_t I4MAX = 2147483647;

using tem_limits::MXChn;
constexpr std::size_t kChn = static_cast<std::size_t>(MXChn);
constexpr std::size_t kTxVertices = static_cast<std::size_t>(tem_limits::MTxXYZVeltris) + 1;
constexpr std::size_t kRxPoints = static_cast<std::size_t>(tem_limits::MRxXYZ) + 1;

// Job group: descriptive texts (NAME, AREA, FOR, BY 128 characters; NUMBER,
// DATE 16; COMMENT 128), blank until set.
struct Job_MD_counters {
    int32_t NErrUnknown = 0;
};
struct Job_MD : Job_MD_counters {
    std::string sName, sArea, sFor, sBy, sNumber, sDate, sComment;
    int32_t lName = 0, lArea = 0, lFor = 0, lBy = 0, lNumber = 0, lDate = 0, lComment = 0;

};

// Survey group.
struct Survey_MD_counters {
    int32_t NErrAcqMethod = 0, NErrType = 0, NErrArray = 0, NErrUTMZone = 0, NErrUnknown = 0;
};
struct Survey_MD : Survey_MD_counters {
    int32_t iAcqMethod = 4;        // CAcqMethod, TRANSIENT
    std::string sType = "TEM";     // 8 characters, upper case
    int32_t iType = 2;             // CSurveyType, TEM
    int32_t iVersion = 0;          // digits of the type text
    std::string sArray = "INL";    // 8 characters, as written
    int32_t iTemArray = 3;         // CTemArray: FXL, MVL, INL, COL, LOT, CNT
    int32_t iCsamtArray = 1;       // CCsamtArray
    int32_t iIPArray = 1;          // CIPArray
    std::string sSpread = "1";     // 16
    std::string sUTMDatum = "WGS84";  // 32
    std::string sUTMProj = "UTM";     // 32
    int32_t iUTMZone = 0;             // 0: none given
    int32_t lAcqMethod = 0, lType = 0, lArray = 0, lSpread = 0, lUTMDatum = 0, lUTMProj = 0,
            lUTMZone = 0;

};

// Unit group: indices into the enm_data unit tables.
struct Unit_MD_counters {
    int32_t NErrLength = 0, NErrTime = 0, NErrVmag = 0, NErrEfield = 0, NErrBfield = 0,
            NErrPhase = 0, NErrPhaseSign = 0, NErrdBdt = 0, NErrRes = 0, NErrIP = 0,
            NErrUnknown = 0;
};
struct Unit_MD : Unit_MD_counters {
    int32_t iLength = 1;     // 1 m, 2 ft
    int32_t iTime = 2;       // 1 usec, 2 msec, 3 sec
    int32_t iVmag = 3;       // mV/A
    int32_t iEfield = 2;     // uV/Am
    int32_t iBfield = 1;     // pT/A
    int32_t iPhase = 1;      // mrad
    int32_t iPhaseSign = 1;  // EM
    int32_t idBdt = 1;       // 1 uV/A, 2 nV/Am2
    int32_t iRes = 1;        // ohm-m
    int32_t iIP = 1;         // mrad
    int32_t lLength = 0, lTime = 0, lVmag = 0, lEfield = 0, lBfield = 0, lPhase = 0,
            lPhaseSign = 0, ldBdt = 0, lRes = 0, lIP = 0;

};

// Grid group: 2 x 2 arrays as [pair][coordinate], element (i,j) of the
// readers at [j-1][i-1].
struct Grid_MD_counters {
    int32_t NErrRef1 = 0, NErrRef2 = 0, NErrCalc = 0, NErrXYOffset = 0, NErrXAzimuth = 0,
            NErrUnknown = 0;
};
struct Grid_MD : Grid_MD_counters {
    std::string sRef1, sRef2, sCalc, sXYOffset;  // 16 characters
    std::array<std::array<double, 2>, 2> dRef1{}, dRef2{}, dCalc{};
    std::array<double, 2> dXYOffset{};
    float fXAzimuth = 90.0f;
    int32_t lRef1 = 0, lRef2 = 0, lCalc = 0, lXYOffset = 0, lXAzimuth = 0;

};

// Line group.
struct Line_MD_counters {
    int32_t NErrNumber = 0, NErrSpread = 0, NErrAzimuth = 0, NErrType = 0, NErrUnknown = 0;
};
struct Line_MD : Line_MD_counters {
    std::string sName = "0";  // 16
    std::string sDirection;   // 4
    std::string sSpread;      // 8
    double dNumber = 0.0;
    float fAzimuth = 90.0f;
    int32_t iType = 1;  // CLineType, STRAIGHT
    int32_t lName = 0, lDirection = 0, lNumber = 0, lSpread = 0, lAzimuth = 0, lType = 0;

};

// Station-numbering group: the receiver's numbering (Vkr) and the survey's.
struct Stn_MD_counters {
    int32_t NErrNumber = 0, NErrName = 0, NErrStnVkrBeg = 0, NErrStnVkrEnd = 0,
            NErrStnVkrInc = 0, NErrStnVkrUnit = 0, NErrStnBeg = 0, NErrStnInc = 0,
            NErrStnUnit = 0, NErrStnLeft = 0, NErrStnRight = 0, NErrUnknown = 0;
};
struct Stn_MD : Stn_MD_counters {
    double dNumber = 0.0;
    std::string sName = "0";         // 16
    double dStnVkrBeg = dMissing;    // VKRBEG
    double dStnVkrEnd = 1.0E32;      // VKREND
    double dStnVkrInc = dMissing;    // VKRINC
    double dStnVkrUnit = dMissing;   // VKRUNITSCALE, m per station number
    double dStnBeg = dMissing;       // BEG
    double dStnInc = dMissing;       // INC
    double dStnUnit = dMissing;      // UNITSCALE
    double dStnLeft = dMissing;      // LEFT
    double dStnRight = dMissing;     // RIGHT
    int32_t lNumber = 0, lName = 0, lStnVkrBeg = 0, lStnVkrEnd = 0, lStnVkrInc = 0,
            lStnVkrUnit = 0, lStnBeg = 0, lStnInc = 0, lStnUnit = 0, lStnLeft = 0, lStnRight = 0;

};

// Receiver-system group; card arrays hold 16 entries.
struct Vkr_MD_counters {
    int32_t NErrType = 0, NErrNCard = 0, NErrBox = 0, NErrChn = 0, NErrSigSrc = 0,
            NErrCalVolt = 0, NErrSync = 0, NErrBat = 0, NErrAmp = 0, NErrTemp = 0,
            NErrHumid = 0, NErrBlk = 0, NErrSetup = 0, NErrAcqMethod = 0, NErrGainMode = 0,
            NErrTime = 0, NErrUnknown = 0;
};
struct Vkr_MD : Vkr_MD_counters {
    int32_t iType = 3;  // CVkrType, VKR32II
    std::string sFile;       // 64
    std::string sOperator;   // 32
    std::string sSWVersion, sSN, sFPSN, sTCardSN;  // 16
    int32_t NCard = 0;
    std::array<int32_t, kChn> iBox{}, iChn{};
    std::array<std::string, kChn> sADCardSN{};
    std::array<int32_t, kChn> iADCardSN{};
    std::array<std::string, kChn> sADCardVR{}, sADCardFE{}, sCardType{};
    int32_t iSignalSource = 1;  // CVkrSigSrc, FIELD
    float fCalVolt = 1.0f;
    std::string sSync;  // 16
    float fBat = 0.0f, fAmp = 0.0f, fTemp = 20.0f, fHumid = 0.0f;
    std::array<double, 2> dBlk{0.0, 0.0};
    int32_t iSetup = -I4MAX;
    int32_t iAcqMethod = 4;  // CAcqMethod, TRANSIENT
    int32_t iGainMode = 1;   // CGainMode, NOISY
    std::string sGainMethod, sDate, sTime;  // 16
    double dHour = 0.0;
    int32_t lType = 0, lFile = 0, lOperator = 0, lSWVersion = 0, lSN = 0, lFPSN = 0,
            lTCardSN = 0, lNCard = 0, lBox = 0, lChn = 0, lADCardSN = 0, lADCardVR = 0,
            lADCardAT = 0, lCardType = 0, lSigSrc = 0, lCalVolt = 0, lSync = 0, lBat = 0,
            lAmp = 0, lTemp = 0, lHumid = 0, lBlk = 0, lSetup = 0, lAcqMethod = 0,
            lGainMode = 0, lGainMethod = 0, lDate = 0, lTime = 0, lHour = 0;

};

// GPS group. Pantero's older record also keeps the datum as an index.
struct Gps_MD_counters {
    int32_t NErrLat = 0, NErrLon = 0, NErrAlt = 0, NErrUTMXYZ = 0, NErrUTMZone = 0,
            NErrDatum = 0, NErrWeek = 0, NErrSec = 0, NErrTimeOffset = 0, NErrLeapSec = 0,
            NErrNSat = 0, NErrPDOP = 0, NErrStatus = 0, NErrTCDAC = 0, NErrUnknown = 0;
};
struct Gps_MD : Gps_MD_counters {
    double dLat = 0.0, dLon = 0.0, dAlt = 0.0;
    std::string sDatum, sProj;  // 32
    int32_t iDatum = 4;         // Pantero: NAD27, NAD83, WGS72, WGS84
    int32_t iUTMZone = 0;
    std::array<double, 3> dUTMXYZ{0.0, 0.0, 0.0};
    int32_t iWeek = 0;
    double dSec = 0.0;
    double dTimeOffset = 0.0;  // hours
    int32_t iLeapSec = 16;
    int32_t NSat = 0;
    float fPDOP = 0.0f;
    int32_t iStatus = 0;
    float fTCDAC = 0.0f;
    std::string sSN, sFWVer, sSWVer;  // 16
    int32_t lLat = 0, lLon = 0, lAlt = 0, lDatum = 0, lProj = 0, lUTMZone = 0, lUTMXYZ = 0,
            lWeek = 0, lSec = 0, lTimeOffset = 0, lLeapSec = 0, lNSat = 0, lPDOP = 0,
            lStatus = 0, lTCDAC = 0, lSN = 0, lFWVer = 0, lSWVer = 0;

};

// Multiplexer group (Pantero): connection texts "-b1:tx05 +b2:tx06".
struct Orba_MD_counters {
    int32_t NErrMuxBat = 0, NErrUnknown = 0;
};
struct Orba_MD : Orba_MD_counters {
    std::string sMuxTx;  // 32
    std::array<int32_t, 2> IMUXTXBOX{}, IMUXTXCHN{};
    int32_t NMuxRx = 0;
    std::array<std::string, kChn> SMUXRX{};  // 32 each
    std::array<std::array<int32_t, 2>, kChn> IMUXRXBOX{}, IMUXRXCHN{};  // [text][connection]
    std::string sMuxSN, sMuxVer;  // 8
    float fMuxBat = 0.0f;
    std::string sOrbaVer;  // 8
    int32_t lMuxTx = 0, lMuxRx = 0, lMuxSN = 0, lMuxVer = 0, lMuxBat = 0, lOrbaVer = 0;

};

// Transmitter group. Vertices at [i] for index i = 0..MTxXYZ of the profile.
using xyz = std::array<double, 3>;
struct Tx_MD_counters {
    int32_t NErrVkrStn = 0, NErrStn = 0, NErrXYZC = 0, NErrXYZN = 0, NErrUTMN = 0, NErrHPR = 0,
            NErrAzm = 0, NErrIncl = 0, NErrLength = 0, NErrArea = 0, NErrTurns = 0,
            NErrShunt = 0, NErrAmp = 0, NErrFreq = 0, NErrWaveform = 0, NErrCycle = 0,
            NErrDuty = 0, NErrDelay = 0, NErrRamp = 0, NErrUnknown = 0;
};
struct Tx_MD : Tx_MD_counters {
    double dVkrStn = 0.0;
    double dStn = 0.0;
    xyz dUTMC{0.0, 0.0, 0.0};  // centre: east, north, elevation
    int32_t NXYZN = 0;         // index of the local vertex accepted last (not a count)
    std::array<xyz, kTxVertices> dXYZN = [] {
        std::array<xyz, kTxVertices> a{};
        a.fill({dMissing, dMissing, 0.0});
        return a;
    }();
    int32_t NUTMN = 0;  // index of the UTM vertex accepted last (not a count)
    std::array<xyz, kTxVertices> dUTMN = [] {
        std::array<xyz, kTxVertices> a{};
        a.fill({dMissing, dMissing, dMissing});
        return a;
    }();
    std::array<float, 3> fHPR{90.0f, 0.0f, 0.0f};  // heading, pitch, roll
    float fAzm = 90.0f;
    float fIncl = 0.0f;
    std::array<float, 2> fLength{100.0f, 100.0f};  // metres
    // Square metres: as stated, else the sides' product once both are known,
    // else this default (tx_mdata keeps it so).
    float fArea = 10000.0f;
    std::array<float, 2> fAreaWarned{0.0f, 0.0f};  // stated area and sides' product last warned about
    int32_t NTurn = 1;
    std::array<float, kChn> fShunt = [] {
        std::array<float, kChn> a{};
        a.fill(0.1f);
        return a;
    }();
    float fAmp = 1.0f;
    float fFreq = 1.0f;  // hertz
    int32_t NWaveform = 0;
    int32_t NCycle = 0;
    float fDuty = 50.0f;  // percent
    float fDelay = 0.0f;  // microseconds
    float fRamp = 0.0f;   // microseconds
    std::string sType = "KXT";  // 16
    std::string sSN = "0";      // 16
    int32_t lVkrStn = 0, lStn = 0, lUTMC = 0;
    std::array<int32_t, kTxVertices> lXYZN{}, lUTMN{};
    int32_t lHPR = 0, lAzm = 0, lIncl = 0;
    std::array<int32_t, 2> lLength{0, 0};
    int32_t lArea = 0, lTurn = 0, lShunt = 0, lAmp = 0, lFreq = 0, lWaveform = 0, lCycle = 0,
            lDuty = 0, lDelay = 0, lRamp = 0, lType = 0, lSN = 0;

};

// Receiver group. Point arrays as [point 0..4][channel][coordinate].
using point_channels = std::array<std::array<xyz, kChn>, kRxPoints>;
struct Rx_MD_counters {
    int32_t NErrVkrStn = 0, NErrStn = 0, NErrPltXYZ = 0, NErrPltUTM = 0, NErrUTMC = 0,
            NErrDepth = 0, NErrXYZN = 0, NErrUTMN = 0, NErrHPR = 0, NErrAzm = 0, NErrIncl = 0,
            NErrASpace = 0, NErrSSpace = 0, NErrLength = 0, NErrArea0 = 0, NErrArea = 0,
            NErrNsp = 0, NErrCmp = 0, NErrAntNum = 0, NErrAntScale = 0, NErrCntRes = 0,
            NErrSetupStn = 0, NErrSetupLength = 0, NErrWireCap = 0, NErrAntDelay = 0,
            NErrAliasDelay = 0, NErrADDelay = 0, NErrADRamp = 0, NErrT0Delay = 0,
            NErrUnknown = 0;
};
struct Rx_MD : Rx_MD_counters {
    double dVkrStn = 0.0;
    double dStn = 0.0;
    xyz dPltXYZ{dMissing, dMissing, dMissing};
    xyz dPltUTM{dMissing, dMissing, dMissing};
    xyz dUTMC{dMissing, dMissing, dMissing};
    double dDepth = 0.0;
    int32_t NXYZN = 0;
    std::array<int32_t, kRxPoints> NXYZNChn{};
    point_channels dXYZN = [] {
        point_channels a{};
        for (auto& p : a) p.fill({dMissing, dMissing, 0.0});
        return a;
    }();
    int32_t NUTMN = 0;
    std::array<int32_t, kRxPoints> NUTMNChn{};
    point_channels dUTMN = [] {
        point_channels a{};
        for (auto& p : a) p.fill({dMissing, dMissing, dMissing});
        return a;
    }();
    std::array<float, 3> fHPR{90.0f, 0.0f, 0.0f};
    float fAzm = 90.0f;
    float fIncl = 0.0f;
    float fASpace = fMissing, fSSpace = fMissing;
    std::array<float, 2> fLength{fMissing, fMissing};
    float fLength0 = fMissing;
    std::array<float, 3> fArea{fMissing, fMissing, fMissing};
    float fArea0 = fMissing;  // the receiver area the rest of the system uses
    float fNsp = fMissing;
    std::string sCmp = "Ex";        // 8
    std::string sSensor = "dBdt";   // 16
    int32_t iSensor = 2;
    int32_t iAntSN = 0;
    float fAntScale = 1.0f;
    float fCntRes = fMissing;
    double dSetupStn = dMissing;
    float fSetupLength = 0.0f, fWireCap = 0.0f, fAntDelay = 0.0f, fAliasDelay = 0.0f,
          fADDelay = 0.0f, fADRamp = 0.0f, fT0Delay = 0.0f;
    int32_t lVkrStn = 0, lStn = 0, lPltXYZ = 0, lPltUTM = 0, lUTMC = 0, lDepth = 0;
    std::array<int32_t, kRxPoints> lXYZN{}, lUTMN{};
    int32_t lHPR = 0, lAzm = 0, lIncl = 0, lASpace = 0, lSSpace = 0;
    std::array<int32_t, 2> lLength{0, 0};
    int32_t lArea0 = 0;
    std::array<int32_t, 3> lArea{0, 0, 0};
    int32_t lNsp = 0, lCmp = 0, lSensor = 0, lAntSN = 0, lAntScale = 0, lCntRes = 0,
            lSetupStn = 0, lSetupLength = 0, lWireCap = 0, lAntDelay = 0, lAliasDelay = 0,
            lADDelay = 0, lADRamp = 0, lT0Delay = 0;

};

// Channel group: one value per receiver channel (channel c at [c-1]).
template <class T>
using per_chn = std::array<T, kChn>;
template <class T>
per_chn<T> all(T v) {
    per_chn<T> a{};
    a.fill(v);
    return a;
}
struct Ch_MD_counters {
    int32_t NErrNumOn = 0, NErrCmp = 0, NErrNumberType = 0, NErrNumber = 0, NErrStn = 0,
            NErrTxXYZ = 0, NErrRxXYZ = 0, NErrLat = 0, NErrLon = 0, NErrLength = 0,
            NErrArea = 0, NErrLabID = 0, NErrLabLength = 0, NErrLabArea = 0, NErrAzimuth = 0,
            NErrIncl = 0, NErrAntSN = 0, NErrAntScale = 0, NErrPreAmp = 0, NErrStatus = 0,
            NErrGain = 0, NErrGainFactor = 0, NErrExtGain = 0, NErrFactor = 0, NErrVkrBox = 0,
            NErrVkrSlot = 0, NErrVmin = 0, NErrVmax = 0, NErrCRes = 0, NErrCCap = 0, NErrSP = 0,
            NErrUnknown = 0;
};
struct Ch_MD : Ch_MD_counters {
    int32_t NUMON = 0;
    per_chn<std::string> SCMP{};                 // 4
    per_chn<int32_t> ICMP = all<int32_t>(8);     // 1 EX .. 8 OFF, 9 unrecognised
    std::array<int32_t, 2> INUMBERTYPE{1, 1};
    per_chn<double> DNUMBER{}, DSTN{};
    per_chn<std::string> SSTNNAME{};             // 32
    std::array<xyz, static_cast<std::size_t>(tem_limits::MChTxPoint)> DTXXYZ = [] {
        std::array<xyz, static_cast<std::size_t>(tem_limits::MChTxPoint)> a{};
        a.fill({dMissing, dMissing, dMissing});
        return a;
    }();
    // [point][channel][coordinate]
    std::array<per_chn<xyz>, static_cast<std::size_t>(tem_limits::MChRxPoint)> DRXXYZ = [] {
        std::array<per_chn<xyz>, static_cast<std::size_t>(tem_limits::MChRxPoint)> a{};
        for (auto& p : a) p.fill({dMissing, dMissing, dMissing});
        return a;
    }();
    per_chn<double> DLAT{}, DLON{};
    per_chn<float> FLENGTH = all(100.0f);
    per_chn<float> FAREA = all(1.0f);
    per_chn<int32_t> ILABID{};
    per_chn<std::string> SLABNAME{};             // 32 (Pantero: the LABID text)
    per_chn<float> FLABLENGTH = all(fMissing), FLABAREA = all(fMissing);
    per_chn<float> FAZM{}, FINC{};
    per_chn<std::string> SSENSOR = all<std::string>("dBdt");  // 16
    per_chn<int32_t> ISENSOR = all<int32_t>(2);
    per_chn<int32_t> IANTSN{};
    per_chn<float> FANTSCALE = all(1.0f);
    per_chn<std::string> SUNIT{};                // 8
    per_chn<float> FPREAMP = all(1.0f);
    per_chn<std::string> SGAIN = all<std::string>("000o");  // 4
    per_chn<float> FGAIN = all(1.0f), FEXTGAIN = all(1.0f);
    per_chn<std::string> SNOTCH = all<std::string>("NONE"), SHIGHPASS = all<std::string>("NONE"),
                         SLOWPASS{}, SALIAS = all<std::string>("24BIT");  // 8
    per_chn<std::string> SSTATUS{};              // 4
    per_chn<std::string> SADCARDSN{};            // 8
    per_chn<int32_t> IVKRBOX{}, IVKRSLOT{}, ICARD{};
    per_chn<int32_t> IRES = all<int32_t>(24);
    per_chn<std::array<int32_t, 3>> IGN{};
    per_chn<int32_t> IATTN{}, ISAT{}, INOTCH{}, IDSF{};
    per_chn<float> FFACTOR = all(2.98023E-07f);
    per_chn<float> FVMIN{}, FVMAX = all(1.0f);
    per_chn<float> FCRES = all(1000.0f), FCCAP = all(1.0E-12f), FSP{};
    per_chn<bool> BSKIP{}, BFLIP{};
    int32_t lNumOn = 0, lCmp = 0, lNumberType = 0, lNumber = 0, lStn = 0, lStnName = 0;
    std::array<int32_t, static_cast<std::size_t>(tem_limits::MChTxPoint)> lTxXYZ{};
    std::array<int32_t, static_cast<std::size_t>(tem_limits::MChRxPoint)> lRxXYZ{};
    int32_t lLat = 0, lLon = 0, lLength = 0, lArea = 0, lLabID = 0, lLabName = 0, lLabLength = 0,
            lLabArea = 0, lAzimuth = 0, lIncl = 0, lSensor = 0, lAntSN = 0, lAntScale = 0,
            lUnit = 0, lPreAmp = 0, lGain = 0, lGainFactor = 0, lExtGain = 0, lNotch = 0,
            lHighPass = 0, lLowPass = 0, lAlias = 0, lStatus = 0, lADCardSN = 0, lFactor = 0,
            lVkrBox = 0, lVkrSlot = 0, lVmin = 0, lVmax = 0, lCRes = 0, lCCap = 0, lSP = 0,
            lSkip = 0, lFlip = 0;

};

// Resets a record to its start values and priorities; its error counters
// (the record's *_counters base) only when bResetError is true.
template <class Rec, class Counters>
void reset_record(Rec& r, bool bResetError) {
    const Counters kept = r;
    r = Rec{};
    if (!bResetError) static_cast<Counters&>(r) = kept;
}

}  // namespace mdd_data
