// Survey group ("Survey" records): acquisition method, survey type and its
// version, array, spread, datum, projection and UTM zone.
#pragma once

#include "metadata/md_keyword.h"
#include "metadata/mdd_data.h"

namespace survey_mdata {

using mdd_data::Survey_MD;

// Defaults (Pantero: FREQUENCY, "CR", "D-D"), priorities 0; counters 0 when
// bResetError (always in Pantero).
void survey_md_initialize(Survey_MD& hSurvey, bool bResetError);
// iErr: the matcher's or version's status; an unrecognised keyword is
// reported and counted but leaves iErr 0.
void survey_md_read(MD_READER_ARGS, Survey_MD& hSurvey, int32_t& iErr);

}  // namespace survey_mdata
