// Channel group ("Ch" records): one value per receiver channel (field i is
// channel i, up to 16): component, numbering, station, positions, areas and
// lengths, orientation, sensor, gains, filters, status word, hardware slot,
// skip and flip. Also the gain-code and status-word converters.
#pragma once

#include <array>

#include "metadata/md_keyword.h"
#include "metadata/mdd_data.h"

namespace ch_mdata {

using mdd_data::Ch_MD;
using mdd_data::Unit_MD;

void ch_md_initialize(Ch_MD& MdChn, bool bResetError);

// Applies one channel keyword. iErr: status of the last conversion, 3 for an
// unrecognised keyword. MdUnit gives the length unit of LENGTH.
void ch_md_read(MD_READER_ARGS, Ch_MD& MdChn, const Unit_MD& MdUnit, int32_t& ierr);

// Gain code ("3", "123", "3-1", "AA-6"): up to three stage characters of
// "0123456A" (2^digit each, A = 1/8), optionally "-" and one attenuation
// character that divides. IGN the stages' positions in that list (0 none),
// iAttn the attenuation's (position 1, the "0", given as 0). ierr 1 for a
// blank code or one holding "*" (factor 1.0).
void str_to_fchngain(std::string_view sChnGain, float& fChnGain, std::array<int32_t, 3>& IGN,
                     int32_t& iAttn, int32_t& ierr);

// Status word: the first four characters as a hexadecimal number (blanks
// ignored), cut into bit fields 0-1, 2-4, 5, 6-7, 8-10, 11, 12-14. ierr 1
// for a blank or unreadable word; the outputs then stay as they were.
void str_to_ichnstatus(std::string_view sStatus, int32_t& iChCard, int32_t& iChRes,
                       int32_t& iChAttn, int32_t& iChSat, int32_t& iChNotch, int32_t& iChDSF,
                       int32_t& iChFlag, int32_t& ierr);

// Gain factors of the channels in use re-derived from their codes, and one
// scale per channel: FFACTOR / (FPREAMP * FGAIN * FEXTGAIN). A product not
// above 0 leaves that channel's scale at the missing value.
void ch_set_fchnscale(Ch_MD& hChn, std::span<float> fChnScale, int32_t& ierr);

}  // namespace ch_mdata
