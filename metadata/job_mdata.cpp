/*
 * Stores the job's texts by looking the keyword up in a table of member pointers; a match goes to
 * apply_text with its width, anything else is counted as unknown.
 */
#include "metadata/job_mdata.h"

namespace job_mdata {

using namespace md_keyword;

void job_md_initialize(Job_MD& hJob, bool bResetError) {
    mdd_data::reset_record<Job_MD, mdd_data::Job_MD_counters>(hJob, bResetError || pantero());
}

void job_md_read(MD_READER_ARGS, Job_MD& j, int32_t& iErr) {
    const record_call c = MD_RECORD_CALL;
    // Member pointers name a field without a record, so the table can be static and is applied to
    // whichever Job_MD is passed. A new text needs just one more row.
    struct text_key {
        std::string_view keyword;
        std::string Job_MD::*value;
        int32_t Job_MD::*priority;
        std::size_t width;
    };
    static const text_key kKeys[] = {
        {"NAME", &Job_MD::sName, &Job_MD::lName, 128},
        {"AREA", &Job_MD::sArea, &Job_MD::lArea, 128},
        {"FOR", &Job_MD::sFor, &Job_MD::lFor, 128},
        {"BY", &Job_MD::sBy, &Job_MD::lBy, 128},
        {"NUMBER", &Job_MD::sNumber, &Job_MD::lNumber, 16},
        {"DATE", &Job_MD::sDate, &Job_MD::lDate, 16},
        {"COMMENT", &Job_MD::sComment, &Job_MD::lComment, 128},
    };
    iErr = 0;
    for (const auto& k : kKeys)
        if (c.is(k.keyword)) {
            iErr = apply_text(c, j.*k.value, j.*k.priority, k.width);
            return;
        }
    iErr = unknown(c, "Job_MD_Read", j.NErrUnknown);
}

}  // namespace job_mdata
