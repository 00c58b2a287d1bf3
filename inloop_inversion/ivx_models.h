// The in-loop program's view of the control file: the shared sounding
// records and namelist (inversion_files/ivx_data.h) plus what only this
// program keeps: the model records of its three model arrays (smooth models
// read from a model file, its own conductivity-depth models and its layered
// models), their counters and each sounding's diffusion depth.
// Arrays are indexed from 0: record i (1-based) lies at [i - 1].
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/limits.h"
#include "common/missing_value.h"
#include "inversion_files/ivx_data.h"

namespace inloop_inversion::ivx_data {

inline constexpr int32_t MTW = tem_limits::MXTW_INL;
inline constexpr int32_t MLAYER = tem_limits::MXLAYER_INL;
inline constexpr float fMissing = missing_value::FMISSING;
inline constexpr float fNotComputed = 1.0E32f;

// One layered model of one sounding.
struct hm1d {
    int32_t iTrn = 0;    // index of its sounding (1-based)
    int32_t NLayer = 0;  // 0 = no model
    std::array<float, MLAYER> fRes{}, fThk{}, fRes0{}, fRerr0{}, fThk0{}, fTerr0{}, fDzW{}, fRerr{}, fRsns{};
    int32_t NTW = 0;
    std::array<float, MTW> fTime{};  // window time, ms
    std::array<float, MTW> fCalc{};  // calculated value, file data unit
    float fMisfit = fNotComputed;

    hm1d();
};

struct models {
    std::vector<hm1d> hS1D, hCDI, hL1D;  // one record per sounding
    int32_t NS1D = 0, NCDI = 0, NL1D = 0;
    std::vector<float> fDiffDepth;  // per sounding, m; +1.0E32 after reading
    // Set when the control file held rows this program does not keep
    // (windows beyond the 64th of a sounding).
    bool bDropped = false;
    // The control file as it was read (its soundings only): a rewrite of
    // that file puts back what the user changed in it and nothing that a
    // run worked out (apparent resistivities, a background model).
    ::ivx_data::control_file read;

    void reset() { *this = models{}; }
    // Empty records for every sounding read.
    void size_to_soundings(const ::ivx_data::control_file& cf);
};

// Which array a model file fills: 1 hS1D, 2 hCDI, 3 hL1D (our own step-model
// files, told by their origin line).
int32_t m1d_kind(const std::string& sFile);

// The control file into the shared records; the model arrays emptied and
// sized. Status of the shared reader, whose messages go to say.
int32_t ivx_read(::ivx_data::control_file& cf, ivx_data::models& md, std::string& sFile,
                 const log_file::report_to& say = log_file::shown);
// A model file into the array its kind names (through the shared reader,
// whose layer fields of the sounding records are copied). Status 0, 1 no
// soundings, 2 no such file or one that cannot be opened (nothing said).
int32_t m1d_read(::ivx_data::control_file& cf, ivx_data::models& md, const std::string& sFile,
                 const log_file::report_to& say = log_file::shown);
// The control file with the layered models' calculated values in its
// TEMcalc column. Status 0 or 2 (write failed, old file kept). Given a set,
// the file only joins it (the shared writer's sets).
int32_t ivx_write(::ivx_data::control_file& cf, ivx_data::models& md, const std::string& sFile, ::ivx_data::files::file_set* set = nullptr);

// Window matching of the writers: the first model window from m on whose
// time lies within factor spacings of t (both ms); 0 when none.
int32_t match_window(const hm1d& r, int32_t m, float t, float factor);

}  // namespace inloop_inversion::ivx_data
