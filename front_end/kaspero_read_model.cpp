/*
 * Moves the sounding records between memory and a pair of files, the control file and the ".m1d"
 * file beside it, and tracks in file_marks whether the two still agree. Reading or saving leaves a
 * mark of each file in it; later calls compare these with fresh marks to tell whether a file
 * changed or a save is needed. open_model wraps read_model with a snapshot that is put back on
 * failure, while save_model gathers its output in one set and updates the marks only after the
 * commit.
 */
#include "front_end/kaspero_read_model.h"

#include <algorithm>

#include "common/file_lock.h"
#include "common/file_report.h"
#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "front_end/get_ares.h"
#include "inversion_files/ivx_data.h"
#include "inversion_files/m1d_file.h"
#include "inversion_files/files_shared.h"

namespace kaspero_model {

namespace {

bool any_arobs_missing(ivx_data::control_file& cf) {
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        const ivx_data::trn_rec& r = cf.hTrn[static_cast<std::size_t>(i)];
        for (int32_t j = 0; j < r.NTW && j < ivx_data::MXTW; ++j)
            if (r.FAROBS[static_cast<std::size_t>(j)] < missing_value::FSET_ABOVE) return true;
    }
    return false;
}

// A model file about to be written over that holds other models than the
// records' is kept beside it first. Status 0 to go on, 2 when it could not
// be kept (reported; nothing is then written).
int32_t keep_other_models(const ivx_data::control_file& cf, const file_marks& marks, const std::string& sM1d) {
    const file_lock::mark now = file_lock::mark_of(sM1d);
    if (!now.exists) return 0;
    // Records without models (a new build) hold none of any file's.
    const auto n = std::clamp<std::ptrdiff_t>(cf.NTrn, 0, static_cast<std::ptrdiff_t>(cf.hTrn.size()));
    // One record with layers is enough: NLAYER values of 0, 0 and 5 give true. When none has any,
    // the file is kept aside even if its mark is unchanged, since writing would replace its models
    // with nothing.
    const bool bModels = std::any_of(cf.hTrn.begin(), cf.hTrn.begin() + n,
                                     [](const ivx_data::trn_rec& r) { return r.NLAYER > 0; });
    if (bModels && file_lock::unchanged(marks.hModels, now)) return 0;
    const std::string sName = ivx_data::files::name_part(sM1d);
    std::string sBackup, sWhy;
    if (file_rewrite::keep_backup(sM1d, sBackup, sWhy) != 0) {
        log_file::logerr({{"ERROR: " + sName + " holds models of another inversion and could not be kept:", sWhy,
                           "Nothing was saved."}});
        return 2;
    }
    log_file::logtext("The " + sName + " that was there is kept as " + ivx_data::files::name_part(sBackup));
    return 0;
}

}  // namespace

bool unsaved(const file_marks& marks) { return marks.bEdits; }
void set_unsaved(file_marks& marks, bool bUnsaved, const std::string& sWhat) {
    // bEdits still holds the earlier state here, so it must be set last. "Skip edits" followed by
    // "Auto Skip flags" blanks the kind, and a further named edit leaves it blank until the edits
    // are cleared.
    if (!bUnsaved) marks.sEdits.clear();
    else if (!marks.bEdits) marks.sEdits = sWhat;
    else if (marks.sEdits != sWhat) marks.sEdits.clear();
    marks.bEdits = bUnsaved;
}
std::string unsaved_kind(const file_marks& marks) { return marks.sEdits.empty() ? "Edits" : marks.sEdits; }

// The model file's mark is left alone, so a caller that also read or wrote models sets hModels
// itself.
void written(file_marks& marks, const std::string& sIvx) {
    marks.bEdits = false;
    marks.sEdits.clear();
    marks.hControl = file_lock::mark_of(sIvx);
}

bool as_in_files(const file_marks& marks, const std::string& sIvx) {
    // The control file must have existed when marked; the model file need not, as absent then and
    // absent now also counts as unchanged.
    return !marks.bEdits && marks.hControl.exists && file_lock::unchanged(marks.hControl, file_lock::mark_of(sIvx)) &&
           file_lock::unchanged(marks.hModels, file_lock::mark_of(file_util::sibling_name(sIvx, ".m1d")));
}

int32_t read_model(ivx_data::control_file& cf, file_marks& marks, std::string& sIvxFile, const log_file::report_to& say) {
    log_file::logtext_reset();
    marks.hModels = {};
    marks.hControl = {};
    int32_t iError = ivx_data::ivx_read(cf, sIvxFile, say);
    if (iError != 0) return iError;
    written(marks, sIvxFile);
    // Derived only after the control file is read, because that read may have changed sIvxFile.
    std::string sM1d = file_util::sibling_name(sIvxFile, ".m1d");
    iError = ivx_data::m1d_read(cf, sM1d, say);
    if (iError == 0 && file_util::resolve_case(sM1d)) marks.hModels = file_lock::mark_of(sM1d);
    if (iError == 2) iError = 0;  // a control file without a model file is normal
    // Only the values the file lacks: those it holds (the engine's, for
    // the accepted models) stay as they were written.
    if (any_arobs_missing(cf)) front_end::ares_math::get_ares(cf, iError, front_end::ares_math::fill::missing);
    return iError;
}

int32_t open_model(ivx_data::control_file& cf, file_marks& marks, std::string& sIvxFile) {
    const ivx_data::held_state before(cf);
    const file_marks marksBefore = marks;
    // Taken before the read, which changes the count the closing message depends on.
    const bool bHeld = cf.NTrn > 0;
    // One box for the file, whatever its reading met, saying what is held.
    file_report::collector problems(sIvxFile);
    const int32_t status = read_model(cf, marks, sIvxFile, problems.to());
    // A failure in the model file or the resistivities also undoes a control file that was read
    // well.
    if (status != 0) {
        before.put_back();
        marks = marksBefore;
    }
    problems.report(status == 0 ? "The file is read; the log says what was done with each line."
                    : bHeld     ? "The soundings held before are kept."
                                : "No soundings are loaded.");
    return status;
}

int32_t save_model(ivx_data::control_file& cf, file_marks& marks, const std::string& sIvx, bool bModels) {
    ivx_data::files::file_set set;
    if (ivx_data::ivx_write(cf, sIvx, log_file::shown, &set) != 0) return 2;
    const std::string sM1d = file_util::sibling_name(sIvx, ".m1d");
    // The old model file is set aside before its replacement is prepared; if that fails, the
    // commit is never reached and the control file is not replaced either.
    if (bModels && (keep_other_models(cf, marks, sM1d) != 0 || ivx_data::m1d_write(cf, sM1d, log_file::shown, &set) != 0)) return 2;
    if (ivx_data::files::commit(cf, set, log_file::shown) != 0) return 2;
    if (bModels) marks.hModels = file_lock::mark_of(sM1d);
    written(marks, sIvx);
    return 0;
}

}  // namespace kaspero_model
