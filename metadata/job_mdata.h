// Job group ("Job" records): descriptive texts of the survey job, stored as
// written (first field only), never checked.
#pragma once

#include "metadata/md_keyword.h"
#include "metadata/mdd_data.h"

namespace job_mdata {

using mdd_data::Job_MD;

void job_md_initialize(Job_MD& hJob, bool bResetError);
// NAME, AREA, FOR, BY, COMMENT (128 characters), NUMBER, DATE (16).
void job_md_read(MD_READER_ARGS, Job_MD& hJob, int32_t& iErr);

}  // namespace job_mdata
