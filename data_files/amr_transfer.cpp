// Between the AMIRA keyword state, the metadata records and the control
// file's namelist settings: only present values travel.
#include <algorithm>

#include "common/log_file.h"
#include "common/missing_value.h"
#include "data_files/amr_file.h"
#include "inversion_files/ivx_data.h"
#include "metadata/enm_data.h"
#include "metadata/mdp_data.h"
#include "metadata/tx_mdata.h"

namespace amr_file {

namespace {

bool set(double v) { return missing_value::is_set(v); }
// A blank source leaves the target as it was, so an absent text does not erase one already there.
void text_if(std::string& target, const std::string& source, std::size_t w) {
    if (!str_util::is_blank(source)) target = str_util::cut(source, w);
}
// Zero, negative and NaN sources leave the target alone. The factor is applied before the cast to
// the target's type.
template <class T, class S>
void above0(T& target, S source, double factor = 1.0) {
    if (source > 0) target = static_cast<T>(source * factor);
}

}  // namespace

// Seeds the keyword state from the metadata. It runs before the header is read, so that keywords
// in the file can replace what is set here.
void amr_from_md() {
    using namespace mdp_data;
    amr_state& s = state;
    text_if(s.JOBNAME, MdJob.sName, 128);
    text_if(s.JOBAREA, MdJob.sArea, 128);
    text_if(s.JOBFOR, MdJob.sFor, 128);
    text_if(s.JOBBY, MdJob.sBy, 128);
    text_if(s.SJOBNUMBER, MdJob.sNumber, 16);
    text_if(s.DATE, MdJob.sDate, 16);
    // Unlike most values here, the array type is written even when the metadata hold none: 0
    // becomes 1 and 7 becomes 4, which also keeps the index into CTemArray valid.
    s.ITEMCFG = std::clamp(MdSurvey.iTemArray, 1, 4);
    s.CONFIG = std::string(enm_data::CTemArray[static_cast<std::size_t>(s.ITEMCFG - 1)]);
    text_if(s.LINE, MdLine.sName, 16);
    if (set(MdLine.dNumber)) s.DLINE = MdLine.dNumber;
    if (set(MdLine.fAzimuth)) s.AZIMUTH = MdLine.fAzimuth;
    above0(s.RXAREA, MdRx.fArea0);
    for (std::size_t k = 0; k < 3; ++k) above0(s.FRXAREA[k], MdRx.fArea[k]);
    above0(s.ANTDELAY, MdRx.fAntDelay, 0.001);  // us to ms
    // Defaults are not knowledge: the file's own loop (keywords, vertices)
    // decides what the metadata leave open.
    if (tx_mdata::tx_md_area_known(MdTx)) above0(s.TXAREA, MdTx.fArea);
    // Each side is judged alone and needs both lLength of at least 1 and a positive length.
    for (std::size_t k = 0; k < 2; ++k)
        if (MdTx.lLength[k] >= 1) above0(s.FTXLENGTH[k], MdTx.fLength[k]);
    above0(s.TXTURN, MdTx.NTurn);
    for (std::size_t k = 0; k < 3; ++k)
        if (set(MdTx.dUTMC[k])) s.DTXXYZC[k] = MdTx.dUTMC[k];
    // Vertex slots only; the file's own vertex keywords decide how many count.
    if (MdTx.NXYZN > 2)
        for (std::size_t i = 1; i <= static_cast<std::size_t>(MdTx.NXYZN) && i <= kVertices; ++i) {
            // Source vertices start at index 1, the state's slots at 0: with NXYZN = 4, entries 1
            // to 4 fill slots 0 to 3. Each coordinate is copied only if set, so a slot may be
            // filled in part.
            const auto& v = MdTx.dXYZN[i];
            if (set(v[0])) s.DTXVX[i - 1] = v[0];
            if (set(v[1])) s.DTXVY[i - 1] = v[1];
            if (set(v[2])) s.DTXVZ[i - 1] = v[2];
        }
    above0(s.TXFREQ, MdTx.fFreq);
    above0(s.TURNOFF, MdTx.fRamp, 0.001);  // us to ms
    above0(s.CURRENT, MdTx.fAmp);
}

// Copies the finished state into cf, leaving cf's own value wherever the state has none.
// finish_loop calls it last, once centre and side lengths are settled.
void amr_to_ivx_namelist(ivx_data::control_file& cf, int32_t& ierr, const log_file::report_to& say) {
    ierr = 0;
    const amr_state& s = state;
    log_file::logtext("Set IVX namelist from AMIRA keyword values.");
    text_if(cf.JobName, s.JOBNAME, 128);
    text_if(cf.JobArea, s.JOBAREA, 128);
    text_if(cf.JobFor, s.JOBFOR, 128);
    text_if(cf.JobBy, s.JOBBY, 128);
    text_if(cf.JobNumber, s.SJOBNUMBER, 16);
    text_if(cf.JobDate, s.DATE, 16);
    text_if(cf.LineName, s.LINE, 16);
    if (set(s.DLINE)) cf.LineNumber = static_cast<float>(s.DLINE);
    if (set(s.AZIMUTH)) cf.LineAzimuth = s.AZIMUTH;
    // An unknown unit is reported, but the transfer goes on and cf keeps the unit it had.
    if (s.ITEMUNIT >= 1 && s.ITEMUNIT <= 3) {
        cf.iTemUnit = 2;  // the reader brings every AMIRA unit to nV/Am2
        cf.TemUnits = ivx_data::STEMUNIT[1];
    } else {
        say({{"AMIRA input ERROR:",
              "File's TEM units = " + std::string(str_util::trim(s.TEMUNIT)) + " not uV/A, nV/Am2 or nT/sec"}});
    }
    // The count allows array types up to 6, but here 5 and 6 become 4 before STEMTYPE is indexed.
    cf.iSurveyType = std::clamp(s.ITEMCFG, 1, 4);
    cf.SurveyType = ivx_data::STEMTYPE[static_cast<std::size_t>(cf.iSurveyType - 1)];
    above0(cf.NTxTurn, s.TXTURN);
    above0(cf.XTxLength, s.FTXLENGTH[0]);
    above0(cf.YTxLength, s.FTXLENGTH[1]);
    if (set(s.DTXXYZC[0])) cf.XTxCenter = s.DTXXYZC[0];
    if (set(s.DTXXYZC[1])) cf.YTxCenter = s.DTXXYZC[1];
    // The one azimuth serves both the survey line and the transmitter loop.
    if (set(s.AZIMUTH)) cf.TxAzimuth = s.AZIMUTH;
    // Zero is a valid ramp, so it is copied too, which above0 would not do. A TURNOFF of 0.25
    // becomes 250, undoing the 0.001 of amr_from_md.
    if (s.TURNOFF >= 0.0f) cf.TxRamp = 1000.0f * s.TURNOFF;  // ms to us
    above0(cf.TxFreq, s.TXFREQ);
    above0(cf.RxArea, s.RXAREA);
    // Offsets may be zero or negative, so they are tested for being set, not for being positive.
    if (set(s.XRXOFFSET)) cf.XRxOffset = s.XRXOFFSET;
    if (set(s.YRXOFFSET)) cf.YRxOffset = s.YRXOFFSET;
}

}  // namespace amr_file
