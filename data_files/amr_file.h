// AMIRA data files (.tem, .amr, .dat): header keyword records, a column-label
// line and data lines of one station and component each, in logical records
// ("&" continues a line). One reader takes the file in one pass into its
// records; the front end counts its survey lines and reads the chosen one.
// The keyword side: one state of header keyword values with their defaults,
// the table of old keyword spellings, the configuration, component and
// TEM-unit enumerations, and the transmitter loop derived from its vertices.
// Like every reader here it logs, files and shows nothing itself: its
// notes for the log and its problems go to the caller's report_to, each
// marked with where it goes.
#pragma once

#include "inversion_files/ivx_data.h"
#include "metadata/tmp_data.h"
#include <array>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_file.h"
#include "common/limits.h"
#include "common/missing_value.h"
#include "common/str_util.h"
#include "common/text_encoding.h"

namespace amr_file {

inline constexpr int32_t NALIAS = 74;
// (old keyword, canonical keyword), ascending by the old one as blank-padded bytes.
extern const std::array<str_util::alias_row, NALIAS> CALIAS;

inline constexpr std::size_t kVertices = static_cast<std::size_t>(tem_limits::MAmrTxVertices);
inline constexpr std::size_t kWindows = 128;

// The keyword state; member initialisers are the defaults of amr_initialize.
// Coordinates and lengths are in the file's length unit; window times, the
// turn-off and the delays in ms.
struct amr_state {
    std::string JOBNAME, JOBAREA, JOBFOR, JOBBY;  // 128
    std::string SJOBNUMBER;                       // 16
    std::string DATATYPE = "TEM";                 // 256
    std::string CONFIG = "FIXEDLOOP";             // 16
    int32_t ITEMCFG = 1;       // 1 fixed, 2 moving, 3 in-loop, 4 coincident loop
    std::string DATE;          // 16
    std::string INSTRUMENT = "KELTO";  // 64
    std::string FREQUENCY = "NA";      // 16, kept only
    std::string TEMUNIT;               // 8
    int32_t ITEMUNIT = 0;              // 1 UV/A, 2 NV/AM2, 3 NT/SEC, 0 not given
    std::string LINE;                  // 16
    double DLINE = missing_value::DMISSING;  // line number read from LINE, no unit
    std::string STATION;  // 16
    double DSTATION = missing_value::DMISSING;  // station number read from STATION, no unit
    float AZIMUTH = missing_value::FMISSING;    // line azimuth, degrees
    double EAST = missing_value::DMISSING, NORTH = missing_value::DMISSING,
           ELEVATION = missing_value::DMISSING;  // receiver position
    // Depth reference level, depth, distance along the line or hole.
    float DEPTH0RL = 0.0f, DEPTH = missing_value::FMISSING, DISTANCE = missing_value::FMISSING;
    std::string COMPONENT = "Z";  // 2
    int32_t IRXCMP = 3;
    float RXAREA = 10000.0f;                                     // receiver area, m^2
    std::array<float, 3> FRXAREA{10000.0f, 10000.0f, 10000.0f};  // x, y, z coil areas, m^2
    float XRXOFFSET = 0.0f, YRXOFFSET = 0.0f, ZRXOFFSET = 0.0f;  // receiver offset from the transmitter
    float ANTDELAY = 0.0f;                                       // antenna delay, ms
    std::string GAIN = "1";           // 8
    std::string LOOP = "0";           // 16
    double DLOOP = 0.0;               // loop number read from LOOP, no unit
    std::string LOOPSHAPE = "SQUARE";  // 16
    float TXAREA = missing_value::FMISSING;      // loop area, m^2
    std::array<float, 2> FTXLENGTH{0.0f, 0.0f};  // loop sides along x and y
    int32_t TXTURN = 1;
    std::array<double, 3> DTXXYZC{missing_value::DMISSING, missing_value::DMISSING,
                                  missing_value::DMISSING};  // loop centre east, north, elevation
    std::string TXFILE;  // 256
    int32_t NTXV = 0;
    // Loop vertices east, north, elevation.
    std::array<double, kVertices> DTXVX = filled(missing_value::DMISSING), DTXVY = filled(missing_value::DMISSING),
                                  DTXVZ = filled(missing_value::DMISSING);
    float TXFREQ = 1.0f;  // base frequency, Hz
    // On and off times, turn-on and turn-off (ms); the current, A.
    float ONTIME = missing_value::FMISSING, OFFTIME = missing_value::FMISSING, TURNON = 0.0f, TURNOFF = 0.0f;
    float CURRENT = missing_value::FMISSING;
    double XCOLLAR = missing_value::DMISSING, YCOLLAR = missing_value::DMISSING,
           ZCOLLAR = missing_value::DMISSING;  // hole collar
    float DIP = 90.0f;                         // hole dip, degrees
    std::string POLARITY = "+";  // 2
    float VPRI = 0.0f;           // primary field value, in the data's unit
    std::string CHANNELFILE;  // the whole path
    float INITDELAY = 0.0f;   // initial delay, ms
    int32_t NUMTIMES = 0;
    // Window list: no list yet for a new file; the first time list sets the
    // count, later ones lower it, a channel-time file sets it. Centres
    // (delays), widths, begins and ends in ms.
    bool bTimeList = false;
    int32_t NTWC = 0;
    std::array<float, kWindows> FTWC = filled_r4(missing_value::FMISSING), FTWW = filled_r4(0.0f),
                                FTWB = filled_r4(missing_value::FMISSING), FTWE = filled_r4(missing_value::FMISSING);
    std::array<float, kWindows> FCHVALUE = filled_r4(0.0f);  // channel values of a data line, in TEMUNIT

private:
    static std::array<double, kVertices> filled(double v) {
        std::array<double, kVertices> a{};
        a.fill(v);
        return a;
    }
    static std::array<float, kWindows> filled_r4(float v) {
        std::array<float, kWindows> a{};
        a.fill(v);
        return a;
    }
};

extern amr_state state;

// Every keyword value to its default, the window list to "none yet".
void amr_initialize();
// The keyword upper-cased, left-adjusted and de-aliased once. ierr 0.
void amr_keyword_dealias(std::string_view sKeyword, std::string& sResult, int32_t& ierr);
// CONFIG text to ITEMCFG. ierr 0.
void amr_keyword_config_enumeration(int32_t& ierr);
// COMPONENT letter to IRXCMP: X 1, Y 2, Z 3, I 4, C 5, A 6, U 7, V 8, none 0. ierr 0.
void amr_keyword_cmp_enumeration(int32_t& ierr);
// TEMUNIT text to ITEMUNIT through the enumeration matcher; ierr its status.
void amr_keyword_temunit_enumeration(int32_t& ierr);

// Centre, area and side lengths of the loop from its usable vertices,
// filling only what the header left unset; the vertices closed up and put
// counter-clockwise. Sides only from exactly four corners. ierr 1 with fewer
// than three usable vertices.
void amr_txv_to_txcenter(const ivx_data::control_file& cf, int32_t& ierr);
// Centroid and signed area (positive counter-clockwise) of a polygon of n
// vertices; the vertex mean when the polygon is (nearly) degenerate. ierr 1
// for fewer than three vertices.
void ply_center(int32_t n, const double* DPVX, const double* DPVY, double& dXC, double& dYC,
                double& dArea, int32_t& ierr);

// ---- keyword records and values ----

// Items of a keyword record: separated by blanks outside double quotes
// (tabs count as blanks); the record is left-adjusted in place. Positions
// are 1-based, the end one past the item. ierr 2 when more than `capacity`.
void amr_get_fld_edges(std::string& sRecord, int32_t capacity, int32_t& NFLD,
                       std::vector<int32_t>& IFLDBEG, std::vector<int32_t>& IFLDEND,
                       int32_t& ierr);
// Applies every "keyword:value" or "keyword=value" item of a header line.
// ierr 2 when an item was refused with 2 (a data type other than TEM) or
// the line holds more than 64 items; else 0.
void amr_read_keyword_record(int32_t iRecord, std::string& sRecord, int32_t& ierr, const log_file::report_to& say);
// Applies one keyword and its value to the state. ierr 0 applied (also an
// unknown keyword), -1 a blank number (its default stored), 1 unreadable or
// refused, 2 a data type other than TEM.
void amr_read_keyword_value(int32_t iRecord, std::string_view sKeyword, std::string_view sValue,
                            int32_t& ierr, const log_file::report_to& say);

// ---- station fields and channel times ----

// "1200N" 1200, "50W" -50, "30s" -30, "L7" 7: the number from the first
// sign or digit to the last digit, a W or S suffix turning its sign; the
// suffix (upper case, cut to suffix_width) returned. ierr 1 without digits.
void amr_read_stn_fld(int32_t iRecord, std::string_view sFld, double& dValue, std::string& sSuffix,
                      std::size_t suffix_width, int32_t& ierr, const log_file::report_to& say);
// Reads the window times of a channel-time file (DELAY and WIDTH columns)
// into FTWC, FTWW, FTWB, FTWE and NTWC. ierr 0 read, 1 no window, 2 no file
// chosen, else a keyword record's status.
void amr_read_chn(std::string& sChnFile, int32_t& ierr, const log_file::report_to& say);

// ---- metadata and the control file ----

// Seeds the state with the metadata records' present values (a header
// read afterwards overrides them).
void amr_from_md();
// Copies the state's present values into the control file's namelist
// settings, TEM units nV/Am2 and the survey type. ierr 0.
void amr_to_ivx_namelist(ivx_data::control_file& cf, int32_t& ierr, const log_file::report_to& say);

// ---- the data file ----

// The next logical record: physical lines joined while one of a line's
// last three non-blank characters is "&" (at most four lines); blank lines
// skipped. iLine counts physical lines. ios 0 a record, -1 the end of the
// file (a record gathered before it is still returned with 0 first).
void amr_get_line(std::istream& in, int32_t& iLine, std::string& SRECORD, int32_t& ios);

// ---- the one reader ----

struct logical_record {
    int32_t record = 0;  // the number (from 1) of the physical line it ends on
    std::string text;
};
struct [[nodiscard]] records {
    // 0 read to its end; 1 the file could not be opened; 2 a read failed
    // after the records kept; 3 refused, its text of an encoding no reader
    // takes (kind).
    int32_t status = 0;
    std::vector<logical_record> text;
    text_encoding::encoding kind = text_encoding::encoding::plain;
};
// The file's logical records (amr_get_line), read once.
records read_records(const std::string& SAMRFILE);

// ---- the front end's soundings ----

// Count: reads the file and lists its survey lines (tmp_data) with the
// transients per component, the coil areas, loop size and namelist
// settings. Status 0 when a transient was counted, else 1.
[[nodiscard]] int32_t amr_count(ivx_data::control_file& cf, tmp_data::first_pass& fp, const std::string& SAMRFILE, const log_file::report_to& say);

// Read of the chosen line key into hTrn[0..NTrn), over what the count read
// of the same file (else the file is read): values by channel (window)
// index, repeats of a component averaged, components combined by the chosen
// line's survey array; the keyword state starts as the count started it.
// Status 0 when a record was filled; 1 failure; 2 no channel-time file chosen.
[[nodiscard]] int32_t amr_read(ivx_data::control_file& cf, tmp_data::first_pass& fp, const std::string& SAMRFILE, std::string_view sLineKey, const log_file::report_to& say);

// The state back to its defaults and the kept file forgotten (part of every
// module's reset).
void reset();

}  // namespace amr_file
