#include "slicing/zmap_data.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "common/file_report.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "data_files/ivx_header.h"
#include "slicing/reader_util.h"
#include "slicing/readers.h"

namespace slicing::zmap_data {

store::store() {
    // The CSV reader's remembered labels start as its variables' names.
    for (std::size_t v = 0; v < NCsvVar; ++v)
        memory.sCountLabel[v] = memory.sReadLabel[v] = std::string(kCsvVariable[v]);
}

void store::reset_ranges() {
    fXMmin = fYMmin = fZMmin = fZDmin = 1.0E32f;
    fXMmax = fYMmax = fZMmax = fZDmax = kMissing;
}

bool store::overflow(std::string_view sFileName) {
    if (!bOverflow) sOverflow = std::string(str_util::trim(sFileName));
    bOverflow = true;
    return false;
}

void store::zmap_initialize_count() { NLine = NStn = NPM = 0; }

void store::zmap_allocate(int32_t& iError) {
    iError = 0;
    if (NLine < 1 || NStn < 1 || NPM < 1) {
        iError = 1;
        return;
    }
    try {
        if (MLine() < NLine) hLine.resize(static_cast<std::size_t>(NLine));
        if (MStn() < NStn) {
            hStn.resize(static_cast<std::size_t>(NStn));
            fDHM.resize(static_cast<std::size_t>(NStn));
        }
        if (MPM() < NPM) {
            for (auto* v : {&fZPix, &fDM, &fRM, &fPM}) v->resize(static_cast<std::size_t>(NPM));
        }
    } catch (const std::bad_alloc&) {
        hLine.clear();
        hStn.clear();
        fDHM.clear();
        for (auto* v : {&fZPix, &fDM, &fRM, &fPM}) v->clear();
        zmap_initialize_count();
        log_file::sError[0] = "ZMAP_Allocate.ERROR: could not obtain memory for the model store.";
        log_file::logerr(1);
        iError = 1;
        return;
    }
    std::fill(hLine.begin(), hLine.end(), line_record{});
    std::fill(hStn.begin(), hStn.end(), stn_record{});
    for (auto* v : {&fDHM, &fZPix, &fDM, &fRM, &fPM}) std::fill(v->begin(), v->end(), kMissing);
    reset_ranges();
    sRMLabel = "Res_Data";
    sPMLabel = "IP_Data";
    sSkipLabel = "Data_Error";
    zmap_initialize_count();
    bOverflow = false;
}

void store::zmap_data_range(int32_t& iError) {
    iError = 0;
    reset_ranges();
    if (NStn < 1) {
        iError = 1;
        return;
    }
    auto widen = [](float v, float& lo, float& hi) {
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    };
    for (int32_t i = 1; i <= NStn; ++i) {
        const stn_record& s = stn(i);
        widen(s.fXM, fXMmin, fXMmax);
        widen(s.fYM, fYMmin, fYMmax);
        if (s.NPnt < 1) continue;
        for (int32_t p = s.iPntBeg; p <= s.iPntEnd; ++p) {
            widen(zpix(p), fZMmin, fZMmax);
            widen(std::fabs(s.fZM - zpix(p)), fZDmin, fZDmax);
        }
    }
}

bool store::append_line(std::string_view sName, std::string_view sFileName) {
    if (NLine >= MLine()) return overflow(sFileName);
    ++NLine;
    line_record& l = line(NLine);
    l.sName = str_util::cut(sName, 32);
    l.iStnBeg = NStn + 1;
    l.iStnEnd = 0;
    l.NStn = 0;
    return true;
}

bool store::append_station(float fSS, float fXX, float fYY, float fZZ, std::string_view sFileName) {
    if (NLine < 1 || NStn >= MStn()) return overflow(sFileName);
    line_record& l = line(NLine);
    l.iStnEnd = NStn + 1;
    l.NStn = l.iStnEnd - l.iStnBeg + 1;
    ++NStn;
    stn_record& s = stn(NStn);
    s.fSM = fSS;
    s.fXM = fXX;
    s.fYM = fYY;
    s.fZM = fZZ;
    s.iPntBeg = NPM + 1;
    s.iPntEnd = NPM;
    s.NPnt = 0;
    return true;
}

bool store::append_pixel(float fZZ, float fRR, float fPP, std::string_view sFileName) {
    if (NStn < 1 || NPM >= MPM()) return overflow(sFileName);
    ++NPM;
    stn_record& s = stn(NStn);
    s.iPntEnd = NPM;
    s.NPnt = s.iPntEnd - s.iPntBeg + 1;
    zpix(NPM) = fZZ;
    rpix(NPM) = fRR;
    ppix(NPM) = fPP;
    return true;
}

int32_t data_type_of(std::string_view sPath) {
    const std::string path(str_util::trim_right(sPath));
    const auto iname = static_cast<std::size_t>(std::max(file_util::index_fname(path), 1));
    const std::string sFileName = path.substr(iname - 1);
    const auto dot = sFileName.rfind('.');
    if (dot == std::string::npos) return 0;
    const std::string CFileExt = str_util::str_upcase(sFileName.substr(dot, 8));
    for (std::size_t k = 0; k < CDataTypeExt.size(); ++k)
        if (CFileExt.find(CDataTypeExt[k]) != std::string::npos) return static_cast<int32_t>(k + 1);
    return 0;
}

}  // namespace slicing::zmap_data

namespace slicing {

namespace {

using namespace zmap_data;

using reader_fn = void (*)(store&, std::string_view, int32_t&, const log_file::report_to&);
constexpr std::array<reader_fn, 5> kCount{m1d_count, m1d_count, mtm_count, ipm_count, csv_count};
constexpr std::array<reader_fn, 5> kRead{m1d_read, m1d_read, mtm_read, ipm_read, csv_read};

// A layered-model table names no line unless it has a LINE column; the
// control file beside it does, and the slices carry that name. A control
// file there that cannot be read is said with the model file's problems.
void name_lines(zmap_data::store& Z, const std::string& path, int32_t iFirst, const log_file::report_to& say) {
    std::string sName;
    for (int32_t l = iFirst; l <= Z.NLine; ++l) {
        if (!str_util::is_blank(Z.line(l).sName)) continue;
        if (sName.empty()) sName = str_util::cut(ivx_header::ivx_line_name(path, say), 16);
        if (sName.empty()) return;
        Z.line(l).sName = sName;
    }
}

// What one pass over the files met: one collector per file, so that each
// file's problems come in one box; a problem the user was shown before in
// the run (a data file missed again) goes to the error file alone.
struct pass_report {
    std::vector<file_report::collector> files;
    std::vector<bool> gave_data;  // the file added stations to the store
    std::size_t NRead = 0;        // files read (the first ones)
    pass_report(const std::vector<std::string>& sFileList, int32_t NFileList) {
        for (int32_t k = 0; k < NFileList; ++k) files.emplace_back(sFileList[static_cast<std::size_t>(k)]);
        gave_data.assign(files.size(), false);
    }
    log_file::report_to to(std::size_t k) {
        return [this, k](const log_file::message& m) {
            if (m.to == log_file::channel::error_file)
                log_file::shown(m);
            else
                files[k].add(m);
        };
    }
};

// Classifies every file and runs its reader; false (reported) at the first
// unknown extension.
bool dispatch(zmap_data::store& Z, const std::vector<std::string>& sFileList, int32_t NFileList,
              const std::array<reader_fn, 5>& fn, pass_report& r, int32_t& iError) {
    for (int32_t k = 0; k < NFileList; ++k) {
        const auto kk = static_cast<std::size_t>(k);
        const std::string& path = sFileList[kk];
        const int32_t iDataType = data_type_of(path);
        if (iDataType == 0) {
            reader_util::say(r.to(kk), {"ERROR: Did not recognize file-name extension of", str_util::cut(path, 128),
                                        "Input files must have file-name extension *.M1D, *.MOD, *.MTM or *.IPM"});
            iError = 1;
            return false;
        }
        int32_t ist = 0;
        const int32_t NLineBefore = Z.NLine, NStnBefore = Z.NStn;
        Z.bOverflow = false;
        fn[static_cast<std::size_t>(iDataType - 1)](Z, path, ist, r.to(kk));
        if (Z.bOverflow)
            reader_util::say(r.to(kk), {"ZMAP_Data_Read.ERROR:", "File changed between passes: " + Z.sOverflow});
        if (&fn == &kRead && iDataType <= 2) name_lines(Z, path, NLineBefore + 1, r.to(kk));
        r.gave_data[kk] = Z.NStn > NStnBefore;
        r.NRead = kk + 1;
    }
    return true;
}

std::string summary(zmap_data::store& Z, std::string_view sVerb, int32_t NFileList) {
    return std::to_string(Z.NLine) + " lines, " + std::to_string(Z.NStn) + " stations and " + std::to_string(Z.NPM) +
           std::string(sVerb) + std::to_string(NFileList) + " input files.";
}

// The reading proper, into a store of its own: false when it gave no model.
bool read_files(zmap_data::store& Z, int32_t NFileList, const std::vector<std::string>& sFileList, pass_report& count,
                std::optional<pass_report>& read, int32_t& iError) {
    Z.zmap_initialize_count();
    log_file::logtext_reset();
    log_file::logtext(" ");
    log_file::logtext("Counting data");
    if (!dispatch(Z, sFileList, NFileList, kCount, count, iError)) return false;
    if (Z.NLine < 1 || Z.NStn < 1 || Z.NPM < 1) {
        iError = 1;
        return false;
    }
    if (Z.NLine > 1) log_file::logtext(summary(Z, " points counted in ", NFileList));
    int32_t ist = 0;
    Z.zmap_allocate(ist);
    if (ist != 0) {
        iError = 1;
        return false;
    }
    if (Z.MLine() > 5) log_file::logtext_reset();
    log_file::logtext(" ");
    log_file::logtext("Reading data");
    // The second pass meets every problem of the first again: its own report
    // replaces the first's.
    read.emplace(sFileList, NFileList);
    if (!dispatch(Z, sFileList, NFileList, kRead, *read, iError)) return false;
    if (Z.NLine < 1 || Z.NStn < 1 || Z.NPM < 1) {
        iError = 1;
        return false;
    }
    return true;
}

}  // namespace

bool zmap_data_read(zmap_data::store& Z, int32_t NFileList, const std::vector<std::string>& sFileList, int32_t& iError) {
    iError = 0;
    NFileList = std::min<int32_t>(NFileList, static_cast<int32_t>(sFileList.size()));
    if (NFileList < 1) {
        iError = 1;
        return false;
    }
    // A reading that gives no model leaves the one read before (and its
    // settings) as they were.
    const bool bHeld = Z.NStn > 0;
    zmap_data::store R = Z;
    pass_report count(sFileList, NFileList);
    std::optional<pass_report> read;
    const bool bRead = read_files(R, NFileList, sFileList, count, read, iError);
    pass_report& r = read ? *read : count;
    const std::string sAfter = !bRead ? (bHeld ? "the model read before is kept." : "no model is loaded.")
                                      : "the other files are loaded.";
    const std::string sAfterAlone = str_util::str_upcase(sAfter.substr(0, 1)) + sAfter.substr(1);
    for (std::size_t k = 0; k < r.files.size(); ++k) {
        file_report::collector& c = r.files[k];
        std::string sOutcome = bRead ? "The rest of the file is loaded." : sAfterAlone;
        // A file read that gave nothing says so, and its box is an error's.
        if (k < r.NRead && !r.gave_data[k]) {
            sOutcome = c.empty() ? sAfterAlone : "No valid data found in the file: " + sAfter;
            if (!c.has_errors()) reader_util::say(r.to(k), {"ERROR: No valid data found."});
        }
        c.report(sOutcome);
    }
    if (!bRead) return false;
    Z = std::move(R);
    if (Z.NLine > 1) log_file::logtext(summary(Z, " points read from ", NFileList));

    // Renumber the columns line by line (dropping records no line covers),
    // depths below each column's first pixel and log10 of the resistivities.
    int32_t j = 0;
    for (int32_t l = 1; l <= Z.NLine; ++l) {
        line_record& ln = Z.line(l);
        const int32_t iBeg = ln.iStnBeg, iEnd = ln.iStnEnd;
        ln.iStnBeg = j + 1;
        for (int32_t i = iBeg; i <= iEnd; ++i) {
            ++j;
            if (i != j) Z.stn(j) = Z.stn(i);
            stn_record& s = Z.stn(j);
            if (s.NPnt < 1) continue;
            const float z0 = Z.zpix(s.iPntBeg);
            s.fZSlice = z0;
            s.fDSlice = 0;
            s.fRSlice = Z.rpix(s.iPntBeg);
            s.fPSlice = Z.ppix(s.iPntBeg);
            for (int32_t p = s.iPntBeg; p <= s.iPntEnd; ++p) {
                Z.dpix(p) = z0 - Z.zpix(p);
                // The readers store positive values only; anything else
                // (a CSV model without a resistivity column) stays missing.
                Z.rpix(p) = Z.rpix(p) > 0 ? std::log10(Z.rpix(p)) : kMissing;
            }
        }
        ln.iStnEnd = j;
    }
    Z.NStn = j;

    Z.zmap_data_range(iError);
    if (iError != 0) return true;

    for (int32_t i = 1; i <= Z.NStn - 1; ++i) {
        const float dx = Z.stn(i + 1).fXM - Z.stn(i).fXM;
        const float dy = Z.stn(i + 1).fYM - Z.stn(i).fYM;
        Z.fDHM[static_cast<std::size_t>(i - 1)] = std::sqrt(dx * dx + dy * dy);
    }
    const int32_t iMedian = (Z.NStn + 1) / 2;
    sort_util::selectk_r4(iMedian, Z.NStn - 1, std::span<float>(Z.fDHM), iError);

    // Default volume step from the median spacing; without a finite spacing
    // (one column, missing coordinates) a step of 1.
    Z.fZDVinc = 1.0f;
    if (iError == 0) {
        const float s = Z.fDHM[static_cast<std::size_t>(iMedian - 1)];
        const auto n5 = real_util::nint_i4(static_cast<double>(s) / 5.0);
        if (std::isfinite(s) && s > 0 && n5) {
            const float r = std::max(static_cast<float>(*n5), 0.1f);
            if (const auto q = real_util::nint_i4(static_cast<double>(s / r))) Z.fZDVinc = static_cast<float>(*q) * r;
        }
    }
    Z.fZDVmin = 0;
    Z.fZDVmax = Z.fZDmax;
    Z.fZMVmin = Z.fZMmin;
    Z.fZMVmax = Z.fZMmax;
    return true;
}

}  // namespace slicing
