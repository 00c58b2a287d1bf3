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
    double DSRX = dMissing;    // station number of the sounding
    double DXRX = dMissing;    // east
    double DYRX = dMissing;    // north
    double DZRX = 0.0;         // elevation
    double DRXSTN = dMissing;  // receiver station number
    double DTXSTN = dMissing;  // transmitter station number
    float FTXFREQ = fMissing;  // transmitter frequency, Hz (data files only)
    float FTXRAMP = fMissing;  // transmitter turn-off ramp, us (data files only)
    int32_t NTW = 0;           // windows in use
    std::array<float, MXTW> FTWC;    // window centre, ms
    std::array<float, MXTW> FTWW;    // window width, ms
    std::array<float, MXTW> FNVOBS;  // observed value
    std::array<float, MXTW> FNVERR;  // error, percent; 1000 added marks a skipped window
    std::array<float, MXTW> FNVMOD;  // calculated value
    std::array<std::array<int32_t, 3>, MXTW> INVWGT;  // X, Y, Z weights per window
    std::array<float, MXTW> FAROBS;  // apparent resistivity of the observed value, ohm-m
    std::array<float, MXTW> FARERR;  // its error, percent
    std::array<float, MXTW> FARMOD;  // apparent resistivity of the calculated value, ohm-m
    int32_t NLAYER = 0;              // layers in use
    std::array<float, MXLAYER> FRES;     // resistivity, ohm-m
    std::array<float, MXLAYER> FTHK;     // thickness
    std::array<float, MXLAYER> FZDEPTH;  // depth of the layer middle (negative below the surface)
    std::array<float, MXLAYER> FRES0;    // prior resistivity
    std::array<float, MXLAYER> FRERR0;   // prior resistivity error, percent
    std::array<float, MXLAYER> FDZW;     // vertical smoothing weight factor
    std::array<float, MXLAYER> FRERR;    // resistivity error after inversion, percent
    std::array<float, MXLAYER> FRSNS;    // sensitivity, 0..100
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

// ---- Sounding records ------------------------------------------------------

extern std::vector<trn_rec> hTrn;  // MTrn records
extern int32_t MTrn;               // records allocated
extern int32_t NTrn;               // records in use
extern int32_t MTW;                // largest window count of the records read
extern int32_t MLayer;             // layer count for new models
extern float fTWRatio;             // largest ratio of last to first window centre

// Makes room for n soundings (the array only grows) and empties it.
// Status 0, or 1 when the allocation failed (then MTrn = NTrn = 0; the
// caller reports htrn_allocation_failed(n)).
int32_t ivx_allocate_htrn(int32_t n);
log_file::message htrn_allocation_failed(int32_t n);
void ivx_initialize_htrn();
// Makes room for n soundings keeping the records held (the array only
// grows); status 0, or 1 when the allocation failed (the records then stay).
int32_t ivx_grow_htrn(int32_t n);
// The record of a station pair at a frequency: status 0 found, 1 appended,
// 2 no record free (position then the last record, whose keys are replaced).
int32_t ivx_search_txrx(double TxStn, float TxFreq, double RxStn, int32_t& position);

// ---- Settings of the namelist group &KASPERO ---------------------------------

extern std::string ProgramVersion;  // 32
extern std::string JobName, JobArea, JobFor, JobBy;  // 128
extern std::string JobNumber, JobDate, LineName;     // 16
extern float LineNumber;
extern float LineAzimuth;
extern std::array<std::string, MXHEADER> Header;  // 128 each
extern std::string Project, Line, Client;         // older keys, read only
extern std::string SurveyType;                    // 16
extern std::string LengthUnits;                   // 3
extern float StnScale;
extern std::string TemUnits;  // 8
extern double TxStn;
extern int32_t NTxTurn;
extern float XTxLength, YTxLength;
extern double XTxCenter, YTxCenter;
extern float TxAzimuth, TxRamp, TxFreq, RepRate;
extern int32_t NTxWF;
extern float TxWFT0;
extern std::array<float, MXTXWF> TxWFT, TxWFI;
extern float RxArea, XRxOffset, YRxOffset;
extern float ErrorFloor, DataCutoff;
extern float dpWeight, dxWeight, dzWeight, dzzWeight;
extern int32_t NIteration, NumStn, NumTW, NumLayer;
extern std::array<float, MXLAYER> Res0Layer, Res0Error, Thk0Layer, Thk0Error;

extern int32_t iSurveyType;  // 1..4 into STEMTYPE
extern int32_t iLengthUnit;  // 1..2 into SLENGTHUNIT, FLENGTHUNIT
extern int32_t iTemUnit;     // 1..3 into STEMUNIT

inline const std::array<std::string, 4> STEMTYPE{"Fixed-Loop", "Moving-Loop", "In-Loop", "Coincident-Loop"};
inline const std::array<std::string, 3> STEMUNIT{"uV/A", "nV/Am2", "pT/A"};
inline constexpr const auto& SLENGTHUNIT = common_tables::SLENGTHUNIT;  // "m", "ft"
inline constexpr const auto& FLENGTHUNIT = common_tables::FLENGTHUNIT;  // metres per unit

// The layout name and version the writer records: "KASPERO v4.00j" for the
// front end and the engine, the program's own name and version otherwise.
std::string layout_version();
// "From KASPERO v4.00j  Date:dd/mm/yyyy  Time:hh:mm:ss" for the current moment.
std::string creation_text();

int32_t ivx_namelist_initialize();
// No sounding records, no sizes, the namelist values at their defaults: the
// module as a run starts with it.
void reset();
// The module's whole state as it stood when the object was made (records,
// namelist values, what the last read noted of its file): a read that
// fails puts back what was held before it.
class held_state {
public:
    held_state();
    ~held_state();
    held_state(const held_state&) = delete;
    held_state& operator=(const held_state&) = delete;
    void put_back() const;

private:
    struct values;
    std::unique_ptr<values> v_;
};
void ivx_check_lengthunits();
void ivx_check_temunits();
void ivx_check_surveytype();
// A waveform it cannot use is replaced by the default one, with a warning
// handed to say.
void ivx_check_txwaveform(const log_file::report_to& say);
int32_t ivx_from_md();

// ---- Files -------------------------------------------------------------------

// Control file: namelist block, then data block. ivx_read asks for a file when
// sFile does not exist (status 1 when the user cancels; 1 also when no
// sounding was read, 3 when the data lines do not fit the layout read);
// ivx_write returns 2 when the file could not be written (the old file then
// stays as it was).
//
// What the read could not carry into the records (data lines without a
// sounding, windows beyond 128, unusable values, comment lines, columns of
// no use) is listed in sReadLosses, one line each. When ivx_write then
// replaces that same file, it first keeps the original beside it as
// base.$.ivx (base.$2.ivx ... when that name holds something else) and says
// so in the log; a fixed-loop file's soundings of other transmitters, which
// the writer leaves out, count the same.
extern std::vector<std::string> sReadLosses;
extern std::string sReadFile;
// The values the last namelist read limited to their bounds, one line each
// ("XTxLength=-100, used as 0.1"); the read warns of them, and ivx_read adds
// them to sReadLosses.
extern std::vector<std::string> sLimited;
// Reads and writes hand their warnings and errors to say as they arise.
[[nodiscard]] int32_t ivx_read(std::string& sFile, const log_file::report_to& say);
namespace files {
struct file_set;
}
[[nodiscard]] int32_t ivx_write(const std::string& sFile, const log_file::report_to& say,
                                files::file_set* set = nullptr);
// The two blocks on their own, on a stream the caller has opened; sFile
// names the file in messages.
int32_t ivx_namelist_read(std::istream& in, const std::string& sFile, const log_file::report_to& say);
int32_t ivx_namelist_write(std::ostream& out);
int32_t ivx_data_read(std::istream& in, const std::string& sFile, const log_file::report_to& say);
// Layered-model file: status 0 read, 1 no sounding records, 2 no such file.
// Every layer of a model is written; the column Seen marks with 0 the
// layers below the deepest one the data see (NLSEEN), which readers that
// draw leave out. A file without the column counts every layer as seen.
[[nodiscard]] int32_t m1d_read(const std::string& sFile, const log_file::report_to& say);
[[nodiscard]] int32_t m1d_write(const std::string& sFile, const log_file::report_to& say,
                                files::file_set* set = nullptr);
// Observed-versus-calculated file. The writers given a set only add their
// file to it (files::commit writes the set).
[[nodiscard]] int32_t obs_write(const std::string& sFile, const log_file::report_to& say,
                                files::file_set* set = nullptr);

}  // namespace ivx_data
