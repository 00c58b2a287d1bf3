// The inversion programs' control file (.ivx), its sounding records, the
// layered-model file (.m1d) and the observed-versus-calculated file (.obs).
//
// Positions are 1-based as values (a record position, a window or layer
// number); storage is 0-based: record i is hTrn[i-1], window k of a record is
// FTWC[k-1], and INVWGT[k-1][c-1] is the weight of component c (1 X, 2 Y,
// 3 Z) of window k.
#pragma once

#include "common/log_file.h"
#include "common/common_tables.h"
#include "common/limits.h"
#include "common/missing_value.h"

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ivx_data {

inline constexpr int32_t MXTW = tem_limits::MXTW;          // time windows of a sounding
inline constexpr int32_t MXLAYER = tem_limits::MXLAYER;    // layers of a model
inline constexpr int32_t MXTXWF = tem_limits::MXTXWF;      // points of the transmitter waveform
inline constexpr int32_t MXHEADER = tem_limits::MXHEADER;  // free header lines
inline constexpr int32_t MXNUMSTN = tem_limits::MXNUMSTN;  // most soundings a control file may ask room for at the start (more grow as they come)
inline constexpr float fMissing = missing_value::FMISSING;
inline constexpr double dMissing = missing_value::DMISSING;

// A value counts as set when it is greater than -9.9E31.
inline bool is_set(double v) { return missing_value::is_set(v); }

// One sounding: one receiver station measured with one transmitter station
// (and, while data files are read, one transmitter frequency).
struct trn_rec {
    // Lengths are in the control file's length unit (LengthUnits: m or ft);
    // TEM values in its TEM unit (iTemUnit into STEMUNIT: nV/Am2 after any
    // read, which converts uV/A through RxArea).
    double DSRX = dMissing;    // station number of the sounding
    double DXRX = dMissing;    // east, length unit
    double DYRX = dMissing;    // north, length unit
    double DZRX = 0.0;         // elevation, length unit
    double DRXSTN = dMissing;  // receiver station number
    double DTXSTN = dMissing;  // transmitter station number
    float FTXFREQ = fMissing;  // transmitter frequency, Hz (data files only)
    float FTXRAMP = fMissing;  // transmitter turn-off ramp, us (data files only)
    int32_t NTW = 0;           // windows in use
    std::array<float, MXTW> FTWC;    // window centre, ms
    std::array<float, MXTW> FTWW;    // window width, ms
    std::array<float, MXTW> FNVOBS;  // observed value, TEM unit
    std::array<float, MXTW> FNVERR;  // error, percent; 1000 added marks a skipped window
    std::array<float, MXTW> FNVMOD;  // calculated value, TEM unit
    std::array<std::array<int32_t, 3>, MXTW> INVWGT;  // X, Y, Z weights per window (0 or 1)
    std::array<float, MXTW> FAROBS;  // apparent resistivity of the observed value, ohm-m
    std::array<float, MXTW> FARERR;  // its error, percent
    std::array<float, MXTW> FARMOD;  // apparent resistivity of the calculated value, ohm-m
    int32_t NLAYER = 0;              // layers in use
    std::array<float, MXLAYER> FRES;     // resistivity, ohm-m
    std::array<float, MXLAYER> FTHK;     // thickness, length unit
    std::array<float, MXLAYER> FZDEPTH;  // depth of the layer middle, length unit (negative below the surface)
    std::array<float, MXLAYER> FRES0;    // prior resistivity, ohm-m
    std::array<float, MXLAYER> FRERR0;   // prior resistivity error, percent
    std::array<float, MXLAYER> FDZW;     // vertical smoothing weight factor (no unit)
    std::array<float, MXLAYER> FRERR;    // resistivity error after inversion, percent
    std::array<float, MXLAYER> FRSNS;    // sensitivity, percent (0..100)
    // Layers 1..NLSEEN reach down to the deepest one the data still see
    // (sensitivity 1 or more); those below belong to the model and its
    // response but are not drawn. 0: every layer counts as seen.
    int32_t NLSEEN = 0;

    trn_rec();  // the reset values
};

// The layers of a record's model that sections, slices and review plots
// draw: down to the deepest one the data see.
inline int32_t layers_seen(const trn_rec& r) {
    return r.NLSEEN >= 1 && r.NLSEEN < r.NLAYER ? r.NLSEEN : r.NLAYER;
}

// ---- The control file --------------------------------------------------------

// One control file as a program holds it: its sounding records, the settings
// of its namelist group &KASPERO, and what the last read noted of its file.
// The readers fill one, the writers take one; each program owns its own.
struct control_file {
    // Sounding records.
    std::vector<trn_rec> hTrn;  // MTrn records
    int32_t MTrn = 0;           // records allocated
    int32_t NTrn = 0;           // records in use
    int32_t MTW = 0;            // largest window count of the records read
    int32_t MLayer = 0;         // layer count for new models
    float fTWRatio = 0.0f;      // largest ratio of last to first window centre

    // Settings of the namelist group &KASPERO (text lengths as written).
    std::string ProgramVersion;                    // 32
    std::string JobName, JobArea, JobFor, JobBy;   // 128
    std::string JobNumber, JobDate, LineName;      // 16
    float LineNumber = 0.0f;
    float LineAzimuth = fMissing;                  // degrees east of north
    std::array<std::string, MXHEADER> Header;      // 128 each
    std::string Project, Line, Client;             // older keys, read only
    std::string SurveyType;                        // 16
    std::string LengthUnits;                       // 3
    float StnScale = 1.0f;                         // length units per station number
    std::string TemUnits;                          // 8
    double TxStn = 0.0;                            // transmitter station number
    int32_t NTxTurn = 1;                           // turns of the transmitter loop
    float XTxLength = 100.0f, YTxLength = 100.0f;  // loop sides, length units
    double XTxCenter = 0.0, YTxCenter = 0.0;       // loop centre east and north, length units
    float TxAzimuth = 90.0f;                       // degrees east of north
    float TxRamp = 50.0f;                          // turn-off ramp, us
    float TxFreq = 1.0f;                           // base frequency, Hz
    float RepRate = -1.0f;                         // older key for TxFreq, Hz
    int32_t NTxWF = 0;                             // points of the waveform
    float TxWFT0 = 0.0f;                           // waveform time of the turn-off, ms
    std::array<float, MXTXWF> TxWFT{};             // waveform times, ms
    std::array<float, MXTXWF> TxWFI{};             // waveform current, fraction of the peak
    float RxArea = 10000.0f;                       // receiver coil area, m2
    float XRxOffset = 0.0f, YRxOffset = 0.0f;      // receiver offsets, length units
    float ErrorFloor = 1.0f, DataCutoff = 100.0f;  // percent
    float dpWeight = 1.0f, dxWeight = 1.0f, dzWeight = 3.0f, dzzWeight = 1.0f;
    int32_t NIteration = 8, NumStn = 2048, NumTW = 128, NumLayer = 0;
    std::array<float, MXLAYER> Res0Layer{}, Res0Error{};  // prior model: ohm-m, percent
    std::array<float, MXLAYER> Thk0Layer{}, Thk0Error{};  // length units, percent

    int32_t iSurveyType = 2;  // 1..4 into STEMTYPE
    int32_t iLengthUnit = 1;  // 1..2 into SLENGTHUNIT, FLENGTHUNIT
    int32_t iTemUnit = 1;     // 1..3 into STEMUNIT: the unit of FNVOBS and FNVMOD

    // What the last read could not carry into the records (data lines
    // without a sounding, windows beyond 128, unusable values, comment
    // lines, columns of no use), one line each; the file it read.
    std::vector<std::string> sReadLosses;
    std::string sReadFile;
    // The values the last namelist read limited to their bounds, one line
    // each ("XTxLength=-100, used as 0.1"), and the texts it cut to the
    // length the file keeps ("LineName holds 19 characters; ...").
    std::vector<std::string> sLimited;
    std::vector<std::string> sCutTexts;
    // The comments ("!" to the line's end) the last namelist read met,
    // which its writer, rebuilding the group from its keys, does not carry.
    std::vector<std::string> sGroupComments;
};

// ---- Sounding records ------------------------------------------------------

// Makes room for n soundings (the array only grows) and empties it.
// Status 0, or 1 when the allocation failed (then MTrn = NTrn = 0; the
// caller reports htrn_allocation_failed(n)).
int32_t ivx_allocate_htrn(control_file& cf, int32_t n);
log_file::message htrn_allocation_failed(int32_t n);
void ivx_initialize_htrn(control_file& cf);
// Makes room for n soundings keeping the records held (the array only
// grows); status 0, or 1 when the allocation failed (the records then stay).
int32_t ivx_grow_htrn(control_file& cf, int32_t n);
// The record of a station pair at a frequency: status 0 found, 1 appended,
// 2 no record free (position then the last record, whose keys are replaced).
int32_t ivx_search_txrx(control_file& cf, double TxStn, float TxFreq, double RxStn, int32_t& position);

// ---- Settings of the namelist group &KASPERO ---------------------------------

inline const std::array<std::string, 4> STEMTYPE{"Fixed-Loop", "Moving-Loop", "In-Loop", "Coincident-Loop"};
inline const std::array<std::string, 3> STEMUNIT{"uV/A", "nV/Am2", "pT/A"};
inline constexpr const auto& SLENGTHUNIT = common_tables::SLENGTHUNIT;  // "m", "ft"
inline constexpr const auto& FLENGTHUNIT = common_tables::FLENGTHUNIT;  // metres per unit

// The layout name and version the writer records: "KASPERO v4.00j" for the
// front end and the engine, the program's own name and version otherwise.
std::string layout_version();
// "From KASPERO v4.00j  Date:dd/mm/yyyy  Time:hh:mm:ss" for the current moment.
std::string creation_text();

int32_t ivx_namelist_initialize(control_file& cf);
// No sounding records, no sizes, the namelist values at their defaults: a
// control file as a run starts with it.
void reset(control_file& cf);
// A control file as it stood when the object was made (records, namelist
// values, what the last read noted of its file): a read that fails puts
// back what was held before it.
class held_state {
public:
    explicit held_state(control_file& cf) : cf_(cf), v_(cf) {}
    held_state(const held_state&) = delete;
    held_state& operator=(const held_state&) = delete;
    void put_back() const { cf_ = v_; }

private:
    control_file& cf_;
    control_file v_;
};
void ivx_check_lengthunits(control_file& cf);
void ivx_check_temunits(control_file& cf);
void ivx_check_surveytype(control_file& cf);
// A waveform it cannot use is replaced by the default one, with a warning
// handed to say.
void ivx_check_txwaveform(control_file& cf, const log_file::report_to& say);
int32_t ivx_from_md(control_file& cf);

// ---- Files -------------------------------------------------------------------

// Control file: namelist block, then data block. ivx_read asks for a file when
// sFile does not exist (status 1 when the user cancels; 1 also when no
// sounding was read, 3 when the data lines do not fit the layout read);
// ivx_write returns 2 when the file could not be written (the old file then
// stays as it was).
//
// What the read could not carry into the records is listed in the
// control file's sReadLosses. When ivx_write then replaces that same file,
// it first keeps the original beside it as base.$.ivx (base.$2.ivx ... when
// that name holds something else) and says so in the log; a fixed-loop
// file's soundings of other transmitters, which the writer leaves out,
// count the same. The values the namelist read limited to their bounds
// (sLimited) and the texts it cut (sCutTexts) are warned of, and ivx_read
// adds them to sReadLosses.
// Reads and writes hand their warnings and errors to say as they arise.
[[nodiscard]] int32_t ivx_read(control_file& cf, std::string& sFile, const log_file::report_to& say);
namespace files {
struct file_set;
}
[[nodiscard]] int32_t ivx_write(control_file& cf, const std::string& sFile, const log_file::report_to& say,
                                files::file_set* set = nullptr);
// The two blocks on their own, on a stream the caller has opened; sFile
// names the file in messages.
int32_t ivx_namelist_read(control_file& cf, std::istream& in, const std::string& sFile, const log_file::report_to& say);
int32_t ivx_namelist_write(control_file& cf, std::ostream& out);
int32_t ivx_data_read(control_file& cf, std::istream& in, const std::string& sFile, const log_file::report_to& say);

}  // namespace ivx_data
