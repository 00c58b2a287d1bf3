// The current metadata records of the run (one per group), the table of old
// key spellings, and the parser that applies one "$" record line: prefix,
// key, alias, group, then the group's reader under the source's priority
// (.mde 1, data-file header 2).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/log_file.h"
#include "common/str_util.h"
#include "metadata/mdd_data.h"

namespace mdp_data {

// Every record back to the values no source gave; the kept sensor-axis
// result forgotten.
void reset();

extern mdd_data::Job_MD MdJob;
extern mdd_data::Survey_MD MdSurvey;
extern mdd_data::Unit_MD MdUnit;
extern mdd_data::Grid_MD MdGrid;
extern mdd_data::Line_MD MdLine;
extern mdd_data::Stn_MD MdStn;
extern mdd_data::Vkr_MD MdVkr;
extern mdd_data::Gps_MD MdGps;
extern mdd_data::Orba_MD MdOrba;  // Pantero only
extern mdd_data::Tx_MD MdTx;
extern mdd_data::Rx_MD MdRx;
extern mdd_data::Ch_MD MdChn;

// The records as they stand, kept so that a reading can give them back.
struct records {
    mdd_data::Job_MD job;
    mdd_data::Survey_MD survey;
    mdd_data::Unit_MD unit;
    mdd_data::Grid_MD grid;
    mdd_data::Line_MD line;
    mdd_data::Stn_MD stn;
    mdd_data::Vkr_MD vkr;
    mdd_data::Gps_MD gps;
    mdd_data::Tx_MD tx;
    mdd_data::Rx_MD rx;
    mdd_data::Ch_MD ch;
};
records current_records();
void restore_records(const records& r);

inline constexpr int32_t NALIAS = 142;
// (old key, canonical key), ascending by the old key as blank-padded bytes.
extern const std::array<str_util::alias_row, NALIAS> CALIAS;

// The canonical key of an old spelling (upper case); the key itself when it
// has none. Applied once: a canonical key is not looked up again. In Kaspero
// and Veltris "LAB.NAME" reaches CH.LABNAME (their LABID is a number).
std::string de_alias(std::string_view CNAME);

// Resets every record (error counters included). ierr 0.
void mdp_initialize(int32_t& ierr);
// Calls the group initialisers in the order Job, Survey, Unit, Grid, Line,
// Stn, Vkr, Gps, (Pantero: Orba,) Tx, Rx, Ch. ierr 0.
void mdp_initialize_md(int32_t& ierr, bool bResetError);

// Applies one record line "$[prefix:]Group.Key = values". ierr: 0 applied
// (or group HEADER), 1 not a record / empty value / blank keyword, 2 another
// program's record, 3 a group without a reader, else the reader's status.
void mdp_from_mde(int32_t iRecord, std::string_view sRecord, int32_t iPriority, int32_t& ierr,
                  const log_file::report_to& say);
// Splits the value, resolves the key and calls the group's reader. A record
// without a keyword name is said to `say` (status 1).
void mdp_read_value(int32_t iRecord, std::string_view sRecord, std::string_view sKey,
                    std::string_view sValue, int32_t iPriority, int32_t& ierr, const log_file::report_to& say);

// Completes the station numbering from what is set: receiver scale from the
// length unit, beginnings from each other, increments from each other or
// from the receiver length; the client scale follows. Priorities become 1.
void mdp_stnscale_update(mdd_data::Stn_MD& hStn, int32_t iLengthUnit, const mdd_data::Rx_MD& hRx,
                         int32_t& ierr);

// Rotation of a sensor by heading, pitch and roll (degrees): column j holds
// axis j (u, v, w) in east, north, up. All zero: u north, v west, w up.
using matrix3 = std::array<std::array<float, 3>, 3>;  // [column][row]
void hpr_2_uvw2xyz(float fHeading, float fPitch, float fRoll, matrix3& fUVW2XYZ);

// Azimuth (clockwise from north) and inclination (positive downward) of
// sensor axis ((iCmp - 1) mod 3) + 1, in degrees; the last result is kept
// and returned again while the angles and component stay.
void hprcmp_2_azminc(const std::array<float, 3>& fHPR, int32_t iCmp, float& fAzm, float& fInc);
// Forgets the kept result (part of reset()).
void reset_hprcmp();

}  // namespace mdp_data
