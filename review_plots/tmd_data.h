// The review program's survey in memory: the store of transients (one
// receiver component at one station for one transmitter set-up; as many as
// the line has), the count in use and the survey record; the numbering of distinct time-window sets;
// the bridge between the survey record and the metadata records; and the
// review program's own line-choice dialog.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/limits.h"
#include "common/log_file.h"
#include "common/missing_value.h"

namespace tmd_data {

inline constexpr int32_t MTrnStart = tem_limits::MTRN_TMD;  // transients the store holds room for at first
inline constexpr int32_t MXTW = tem_limits::MXTW_TMD;
inline constexpr int32_t MRepeat = 16;  // largest group of repeats the averaging takes
inline constexpr float fMissing = missing_value::FMISSING;
inline constexpr double dMissing = missing_value::DMISSING;

// Reals at or below this are missing.
inline constexpr float fSetFloor = missing_value::FSET_ABOVE;
inline bool is_set(double v) { return missing_value::is_set(v); }

// Lengths: loop sizes are held in metres, the loop centre and every station
// coordinate as read, in the survey's length unit (iLengthUnit). Missing
// reals are -1.0E32 (set when above -9.9E31).
struct TemSurvey {
    std::string sJobName, sJobArea, sJobFor, sJobBy;  // 128 characters
    std::string sJobNumber, sJobDate;                 // 16
    int32_t iSurveyType = 2;                          // TEM
    int32_t iTemArray = 1;                            // 1 FXL .. 6 CNT
    std::string sLineName;                            // 16
    double dLineNumber = dMissing;                    // line number, no unit
    float fLineAzimuth = fMissing;                    // degrees east of north
    double dStnBeg = dMissing, dStnInc = dMissing;    // client station numbers, no unit
    double dStnVkrBeg = dMissing, dStnVkrInc = dMissing;  // receiver station numbers, no unit
    double dStnLeft = dMissing, dStnRight = dMissing;     // client station numbers at the line's ends
    int32_t NTxTurn = 1;
    float fTxArea = fMissing;                         // square metres
    std::array<float, 2> fTxLength{100.0f, 100.0f};   // metres, along and across the line
    std::array<double, 3> dTxXYZC{0.0, 0.0, 0.0};     // east, north, elevation; survey length unit
    std::array<float, 3> fTxHPR{90.0f, 0.0f, 0.0f};   // heading, pitch, roll; degrees
    bool bTxwFile = false;
    std::string sTxwFile;
    std::array<float, 3> fRxHPR{90.0f, 0.0f, 0.0f};  // heading, pitch, roll; degrees
    int32_t iLengthUnit = 1;                         // index of the length-unit table: 1 m
    int32_t iTimeUnit = 2;  // index of the time-unit table, the unit of the window times: 2 msec
    int32_t idBdtUnit = 2;  // index of the dB/dt-unit table: 2 nV/Am2
    int32_t iBUnit = 2;     // index of the B-unit table: 2 nT/A
    int32_t iEUnit = 2;     // index of the E-unit table: 2 uV/Am
};

// One transient. Window arrays are indexed from 0 (window w at [w - 1]);
// only windows 1..NTW are meaningful. Window times are in the survey's time
// unit, values per ampere of transmitter current in the survey's units;
// missing reals are -1.0E32.
// What a transient's file gave that the review does not use, written back
// with the transient: other programs' "$" records and the comment lines met
// in its block, and the columns no variable takes (their labels, and per
// window their texts).
struct kept_extras {
    std::vector<std::string> sRecords;
    std::vector<std::string> sLabels;
    std::vector<std::vector<std::string>> sFields;  // [window][column]
    bool empty() const { return sRecords.empty() && sLabels.empty(); }
};

struct Trn;
// What a transient made of several (an average of repeats, a merge) keeps of
// its members': the records every member has; no columns, whose values
// were those of single recordings. A transient made of one keeps all of its.
kept_extras kept_in_common(std::span<const Trn* const> members);
// The labels of the columns the members' files gave that kept_in_common
// leaves out, each once, comma-separated ("" when there are none).
std::string columns_left_out(std::span<const Trn* const> members);

struct Trn {
    bool bSkipTrn = false;
    float fWgtTrns = 1.0f;                                       // weight among repeats, no unit
    double dRxVkrStn = dMissing;                                 // receiver station, receiver numbering
    double dRxStn = dMissing;                                    // receiver station, client numbering
    std::array<double, 3> dRxXYZ{dMissing, dMissing, dMissing};  // east, north, elevation; survey length unit
    std::array<float, 3> fRxHPR{fMissing, fMissing, fMissing};   // heading, pitch, roll; degrees
    float fRxArea = fMissing;                                    // effective coil area of the component, m^2
    int32_t iRxCmp = 6;  // 1 Ex .. 6 Hz, 7 Ref, 8 Off
    double dTxVkrStn = dMissing;  // transmitter station, receiver numbering
    double dTxStn = dMissing;     // transmitter station, client numbering
    std::array<double, 3> dTxXYZC{dMissing, dMissing,
                                  dMissing};  // loop centre east, north, elevation; survey length unit
    float fTxFreq = fMissing;                 // base frequency, Hz
    float fTxAmp = 1.0f;                      // transmitter current, A
    float fTxRamp = 0.0f;                     // turn-off ramp, microseconds
    int32_t NCycle = 0;
    int32_t iTWCfg = 0;
    // Antenna, anti-alias, A/D, A/D ramp, transmitter and time-zero delays,
    // microseconds.
    float fAntDelay = 0.0f, fAliasDelay = 0.0f, fADDelay = 0.0f, fADRamp = 0.0f;
    float fTxDelay = 0.0f, fT0Delay = 0.0f;
    std::array<double, 2> dVkrBlk{dMissing, dMissing};  // receiver data-block numbers
    std::string sVkrDate, sVkrTime;  // 16
    int32_t iAcqMethod = 4;          // Transient
    int32_t iSection = 0;
    int32_t NTW = 0;
    std::array<bool, MXTW> bSkip{};
    // Window centre, begin and end times: survey time unit (ms).
    std::array<float, MXTW> fTWCen, fTWBeg, fTWEnd;
    // dB/dt magnitude and its error, survey dB/dt unit per ampere (the
    // reviews label it uV/A); the error also in percent of the magnitude.
    std::array<float, MXTW> fuVmag, fuVerr, fuVpct;
    // Apparent resistivity, ohm-m; image depth of the window, m.
    std::array<float, MXTW> fARes, fDepth;
    // B integrated from dB/dt, survey B unit per ampere (pT/A as the reviews
    // label it); the value a plot shows of the window, in its plot's unit.
    std::array<float, MXTW> fBmag, fYplt;
    float fTWCmin = 1.0E32f, fTWCmax = missing_value::FSET_ABOVE;  // window centres, survey time unit
    float fuVmin = 1.0E32f, fuVmax = missing_value::FSET_ABOVE;    // dB/dt, as fuVmag
    float fBmin = 1.0E32f, fBmax = missing_value::FSET_ABOVE;      // B, as fBmag
    float fARmin = 1.0E32f, fARmax = missing_value::FSET_ABOVE;    // apparent resistivity, ohm-m
    kept_extras hKept;
    Trn();
};

// A survey record a reading did not take (a value it could not read, the
// default put in its place), by its key as the pairs name it in upper case
// ("STN.LEFT"), and the text of that key's pair as the reading left it
// (bTaken once the reading is over). The writers of the pairs leave the key
// out while its value stands so: the default is no value the file or the
// user gave, and the survey file keeps the record as it was.
struct untaken_record {
    std::string sKey, sValue;
    bool bTaken = false;
};

// The survey record and the transients of the line: the tmd_data part of
// the review store (review_plots/review_store.h), which the routines below
// are handed.
struct data {
    std::string sAvgFile;
    TemSurvey hTemSurvey;
    std::vector<untaken_record> hUntaken;
    int32_t NTrn = 0;
    // hTrn[i - 1] is transient i. Empty until the review program starts
    // (tmd_initialize gives it its room), so that a program that never
    // reads a line does not carry MTrnStart transients.
    std::vector<Trn> hTrn;
};

// Resets the survey record and the store (MTrnStart fresh transients),
// NTrn = 0; iError 0.
void tmd_initialize(data& tmd, int32_t& iError);
// Transient NTrn + 1: NTrn is raised, the store grown when it is full, and
// the new transient (as the store's reset left it) returned. References into
// the store taken before the call may not survive it.
Trn& tmd_add_trn(data& tmd);
// Numbers the distinct window sets of transients 1..NTrn into iTWCfg, in
// order of first occurrence. iError 1 (nothing changed) with no transients.
void tmd_trns_set_itwcfg(data& tmd, int32_t& iError);
// Equal window counts and every centre within 0.01.
void tmd_trns_tw_compare(const Trn& hTrns1, const Trn& hTrns2, bool& bTWMatch);

// Survey record <-> metadata records (the metadata readers' Md records).
void tmd_survey_from_md(data& tmd, int32_t& iError);
void tmd_survey_to_md(data& tmd, int32_t& iError);
// A record's key as the pairs name it, in upper case: "Stn.Left" and its
// legacy names alike "STN.LEFT".
std::string md_key(std::string_view sKey);
// Notes a survey record a reading did not take, by its key as written.
void tmd_survey_untaken(data& tmd, std::string_view sKey);
// Takes the pairs of the keys noted as they stand once the reading is
// over, before the user changes anything.
void tmd_survey_untaken_values(data& tmd);
// Appends the survey's key/value pairs from entry NName + 1 on (a key of a
// record the reading did not take left out while its value stands); the
// capacity is the size of sName (and sValue); entries are cut at the
// widths given. iError -1 (nothing appended, its message handed to say)
// when fewer than 27 are free.
void tmd_survey_append_md(const data& tmd, int32_t& NName, std::span<std::string> sName, std::span<std::string> sValue,
                          int32_t& iError, const log_file::report_to& say, std::size_t name_width = 32,
                          std::size_t value_width = 80);

}  // namespace tmd_data

namespace review_plots::tmp_data {

inline constexpr int32_t MLineList = 32;
// The lines on offer and the one chosen: the tmp_data part of the review
// store (review_plots/review_store.h).
struct data {
    int32_t NLineList = 0;
    int32_t iLineList = 0;
    std::array<std::string, MLineList> CLineList;  // 16 characters each
};

// Dialog 116: the user picks one line of the list into iLineList.
// iError 0 continue, 2 cancelled (iLineList unchanged).
void tmp_line_select_dialog(data& S, int32_t& iError);

}  // namespace review_plots::tmp_data
