// The layered-model file (.m1d): one block per sounding, a surface row and
// one row per layer, each row carrying the elevation of its layer's middle.
#include "inversion_files/m1d_file.h"
#include "common/text_encoding.h"
#include "inversion_files/files_shared.h"

#include "common/file_report.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace ivx_data {
namespace {

using namespace files;

// Writes the layered models of the soundings as text rows, and reads such rows back into soundings
// the control file already holds. The rows carry the elevations of layer middles, not thicknesses:
// the writer steps down from the surface by FTHK, and the reader doubles the distance from a
// layer's top to its middle to get the thickness back. A row whose three stations differ from
// those of the current block opens a new block and serves as its surface row; the rows after it
// fill the layers of the matching sounding from the top down. Stations within 0.001 count as the
// same.
bool near(double a, double b) { return std::fabs(a - b) <= 0.001; }

}  // namespace

int32_t m1d_write(const control_file& cf, const std::string& sFile, const log_file::report_to& say, files::file_set* set) {
    const column_spec::kind& k = m1d_columns();
    std::ostringstream out;
    out << column_spec::label_line(k) << '\n' << files::origin_line("  ") << '\n';
    for (int32_t i = 0; i < cf.NTrn; ++i) {
        const trn_rec& r = cf.hTrn[static_cast<std::size_t>(i)];
        if (!files::written(cf, r)) continue;
        // The surface row carries the first layer's values at the surface
        // elevation, each layer row those of its layer at its middle.
        const int32_t seen = layers_seen(r);
        const auto line = [&](std::size_t j, float fZinv) {
            // Layer 1 is marked as seen whatever the count, since a block without any mark reads
            // back as NLSEEN = 0, which stands for every layer seen.
            const int32_t iSeen = static_cast<int32_t>(j) < seen || j == 0 ? 1 : 0;
            return column_spec::row(k, {r.DSRX, r.DRXSTN, r.DTXSTN, r.DXRX, r.DYRX, fZinv, r.FRES[j], r.FRES0[j],
                                        r.FRERR0[j], r.FDZW[j], r.FRERR[j], r.FRSNS[j], iSeen});
        };
        float fZ0 = static_cast<float>(r.DZRX);
        out << line(0, fZ0) << '\n';
        // The layer arrays hold MXLAYER values, so a larger NLAYER may not drive the loop.
        const int32_t L = std::clamp(r.NLAYER, 0, MXLAYER);
        for (int32_t kl = 1; kl <= L; ++kl) {
            const auto j = static_cast<std::size_t>(kl - 1);
            // From a surface at 100, thicknesses 10 and 20 give the middles 95 and 80, with layer
            // tops at 100 and 90.
            const float fZ1 = fZ0 - r.FTHK[j];
            const float fZinv = fZ0 - 0.5f * r.FTHK[j];
            fZ0 = fZ1;
            out << line(j, fZinv) << '\n';
        }
    }
    return files::save(sFile, out.str(), "M1D_Write", say, set);
}

// Returns 0 when read, 1 without soundings to fill, 2 when the file is not found or not opened,
// and 3 when its encoding is refused. Soundings are matched, never added, so they must be in hTrn
// beforehand.
int32_t m1d_read(control_file& cf, const std::string& sFile, const log_file::report_to& say) {
    const std::string sName = files::name_part(sFile);
    column_spec::reader rd(m1d_columns());
    if (cf.NTrn < 1) return 1;
    std::string sPath = sFile;
    if (!file_util::resolve_case(sPath)) return 2;
    text_encoding::ifstream in(sPath);
    if (in.refused()) {
        say({text_encoding::refusal(in.kind(), sName)});
        return 3;
    }
    if (!in) {
        say({{"M1D_Read.ERROR", "Could not open file " + sPath, file_report::open_failure(sPath)}});
        return 2;
    }
    files::log_note(say, {"Reading layered-model parameters from", sFile});

    // Starting from missing stations makes a first row with real station numbers open a block.
    double dPrev[3] = {dMissing, dMissing, dMissing};
    int32_t iCur = 0, n = 0, nBlock = 0, iLine = 0;
    float fTop = 0.0f, fZ0 = 0.0f;
    // Values that cannot be a resistivity take the smallest one, as a
    // missing value does; the run says so once.
    int32_t nBad = 0;
    std::string sFirstBad;
    std::string sRecord;
    while (record_reader::read_record(in, sRecord)) {
        // Lines passed over are counted too, so the number given to the reader stays that of the
        // record in the file.
        ++iLine;
        if (!rd.take_line(sRecord, iLine, say)) continue;
        // Coordinates are read (and an unreadable one reported) as 4-byte
        // values and not used: the control file holds them.
        double d[3];
        float f[mSeen];
        int32_t iRes = 0;
        for (std::size_t v = 0; v < mSeen; ++v) {
            // The three stations keep double precision in d; the same places in f stay unset and
            // must not be read.
            if (v <= mTxStn) {
                d[v] = rd.r8(v, say);
            } else {
                f[v] = rd.r4(v, say, v == mResInv ? &iRes : nullptr);
            }
        }
        const std::string_view sRes = rd.text(mResInv);
        // A blank or a field of asterisks, which Fortran writes for a number too wide, counts as
        // missing and not as a bad value.
        const bool bGiven = !str_util::is_blank(sRes) && sRes.find('*') == std::string_view::npos;
        // Written as a negated "greater than zero" so that NaN is caught as well.
        if (bGiven && (iRes != 0 || !(f[mResInv] > 0.0f && std::isfinite(f[mResInv])))) {
            if (nBad++ == 0)
                sFirstBad = "station " + str_util::str_write_r8(d[mStation], "(F14.3)") + ", Zinv " +
                            str_util::str_write_r4(f[mZinv], "(F14.3)") + " (" + std::string(str_util::trim(sRes)) + ")";
            // Without this an infinite value would be clamped to 1.0E6 below instead of taking the
            // smallest resistivity.
            f[mResInv] = fMissing;
        }
        const bool bSeen = rd.i4(mSeen, say) != 0;
        // Absent stations are filled in before the block test, which compares them. Survey types 3
        // and 4 use the receiver station for the transmitter even if the file names another; type
        // 1 falls back to transmitter 1.0.
        if (!rd.has(mRxStn)) d[mRxStn] = d[mStation];
        if (cf.iSurveyType == 3 || cf.iSurveyType == 4) {
            d[mTxStn] = d[mRxStn];
        } else if (!rd.has(mTxStn)) {
            d[mTxStn] = cf.iSurveyType == 1 ? 1.0 : d[mRxStn];
        }
        // The order matters, as later values fall back on earlier ones: a row with resistivity 50
        // and no prior gets a prior of 50, and a missing FRERR takes the prior error.
        const float fRes = std::clamp(is_set(f[mResInv]) ? f[mResInv] : 1.0E-4f, 1.0E-4f, 1.0E6f);
        const float fRes0 = is_set(f[mRes0]) ? std::clamp(f[mRes0], 1.0E-4f, 1.0E6f) : fRes;
        const float fRerr0 = is_set(f[mRerr0]) ? std::clamp(f[mRerr0], 0.1f, 9999.9f) : 500.0f;
        const float fDzW = is_set(f[mDzW]) ? std::clamp(f[mDzW], 0.01f, 100.0f) : 1.0f;
        const float fRerr = is_set(f[mRerr]) ? std::clamp(f[mRerr], 0.1f, 9999.9f) : fRerr0;
        const float fRsns = is_set(f[mRsns]) ? std::clamp(f[mRsns], 0.0f, 100.0f) : 0.0f;
        const float fZinv = f[mZinv];

        // The surface row gives only its stations and elevation; its model values repeat those of
        // the first layer and are dropped by the continue below.
        if (!near(d[0], dPrev[0]) || !near(d[1], dPrev[1]) || !near(d[2], dPrev[2])) {
            std::copy(std::begin(d), std::end(d), std::begin(dPrev));
            ++nBlock;
            // Files usually follow the order of the soundings, so the next one is tried before
            // searching them all. After a block without a match iCur is 0, and the attempt starts
            // again at sounding 1.
            const int32_t iNext = std::min(iCur + 1, cf.NTrn);
            const auto matches = [&](int32_t i, bool bInclusive) {
                const trn_rec& r = cf.hTrn[static_cast<std::size_t>(i - 1)];
                const double e[3] = {std::fabs(r.DSRX - d[0]), std::fabs(r.DRXSTN - d[1]), std::fabs(r.DTXSTN - d[2])};
                return bInclusive ? e[0] <= 0.001 && e[1] <= 0.001 && e[2] <= 0.001
                                  : e[0] < 0.001 && e[1] < 0.001 && e[2] < 0.001;
            };
            iCur = 0;
            if (matches(iNext, true)) {
                iCur = iNext;
            } else {
                for (int32_t i = 1; i <= cf.NTrn; ++i) {
                    if (matches(i, false)) {
                        iCur = i;
                        break;
                    }
                }
            }
            n = 0;
            fTop = fZinv;
            fZ0 = fZinv;
            continue;
        }
        // Rows of a block without a matching sounding are passed over, as are layers beyond
        // MXLAYER.
        if (iCur == 0 || n >= MXLAYER) continue;
        ++n;
        // With the top at 100 and middles at 95 and 80, the thicknesses come out as 10 and 20. A
        // middle at or above the top gives the minimum of 0.1, and the next top follows from the
        // limited thickness.
        const float fThk = std::clamp(2.0f * (fZ0 - fZinv), 0.1f, 99999.9f);
        fZ0 -= fThk;
        trn_rec& r = cf.hTrn[static_cast<std::size_t>(iCur - 1)];
        const auto j = static_cast<std::size_t>(n - 1);
        // NLAYER grows with each row, so a block with nothing but a surface row leaves the
        // sounding's earlier model as it was.
        r.NLAYER = n;
        // Seen: the deepest layer the data see so far; a file without the
        // column leaves 0, every layer seen.
        if (n == 1) r.NLSEEN = 0;
        // The deepest mark wins: flags 1, 0, 1 give NLSEEN = 3.
        if (rd.has(mSeen) && bSeen) r.NLSEEN = n;
        r.FTHK[j] = fThk;
        // Depth of the middle below the surface row, kept at or below zero: a surface at 100 and a
        // middle at 80 give -20.
        r.FZDEPTH[j] = -std::fabs(fZinv - fTop);
        r.FRES[j] = fRes;
        r.FRES0[j] = fRes0;
        r.FRERR0[j] = fRerr0;
        r.FDZW[j] = fDzW;
        r.FRERR[j] = fRerr;
        r.FRSNS[j] = fRsns;
        cf.MLayer = std::max(cf.MLayer, n);
    }
    files::log_note(say, {std::to_string(nBlock) + " layered-models read from " + sName});
    if (nBad > 0) {
        say({{"M1D_Read.WARNING: model values of " + sName +
                  " that cannot be a resistivity (zero, negative or no number): " + std::to_string(nBad),
              "They are taken as 1.0E-4 ohm-m, as a missing one; the first at " + sFirstBad + "."}});
    }
    return 0;
}

}  // namespace ivx_data
