#include "slicing/zmap_data.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/file_util.h"
#include "common/log_file.h"
#include "common/real_util.h"
#include "common/sort_util.h"
#include "common/str_util.h"
#include "data_files/ivx_header.h"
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
    if (!bOverflow) {
        log_file::sError[0] = "ZMAP_Data_Read.ERROR:";
        log_file::sError[1] = "File changed between passes: " + std::string(str_util::trim(sFileName));
        log_file::logerr(2);
        bOverflow = true;
    }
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

using reader_fn = void (*)(store&, std::string_view, int32_t&);
constexpr std::array<reader_fn, 5> kCount{m1d_count, m1d_count, mtm_count, ipm_count, csv_count};
constexpr std::array<reader_fn, 5> kRead{m1d_read, m1d_read, mtm_read, ipm_read, csv_read};

// A layered-model table names no line unless it has a LINE column; the
// control file beside it does, and the slices carry that name.
void name_lines(zmap_data::store& Z, const std::string& path, int32_t iFirst) {
    std::string sName;
    for (int32_t l = iFirst; l <= Z.NLine; ++l) {
        if (!str_util::is_blank(Z.line(l).sName)) continue;
        if (sName.empty()) sName = str_util::cut(ivx_header::ivx_line_name(path), 16);
        if (sName.empty()) return;
        Z.line(l).sName = sName;
    }
}

// Classifies every file; false (reported) at the first unknown extension.
bool dispatch(zmap_data::store& Z, const std::vector<std::string>& sFileList, int32_t NFileList,
              const std::array<reader_fn, 5>& fn, int32_t& iError) {
    for (int32_t k = 0; k < NFileList; ++k) {
        const std::string& path = sFileList[static_cast<std::size_t>(k)];
        const int32_t iDataType = data_type_of(path);
        if (iDataType == 0) {
            log_file::sError[0] = "ERROR: Did not recognize file-name extension of";
            log_file::sError[1] = str_util::cut(path, 128);
            log_file::sError[2] = "Input files must have file-name extension *.M1D, *.MOD, *.MTM or *.IPM";
            log_file::logerr(3);
            iError = 1;
            return false;
        }
        int32_t ist = 0;
        const int32_t NLineBefore = Z.NLine;
        fn[static_cast<std::size_t>(iDataType - 1)](Z, path, ist);
        if (&fn == &kRead && iDataType <= 2) name_lines(Z, path, NLineBefore + 1);
    }
    return true;
}

std::string summary(zmap_data::store& Z, std::string_view sVerb, int32_t NFileList) {
    return std::to_string(Z.NLine) + " lines, " + std::to_string(Z.NStn) + " stations and " + std::to_string(Z.NPM) +
           std::string(sVerb) + std::to_string(NFileList) + " input files.";
}

}  // namespace

void zmap_data_read(zmap_data::store& Z, int32_t NFileList, const std::vector<std::string>& sFileList, int32_t& iError) {
    iError = 0;
    Z.zmap_initialize_count();
    NFileList = std::min<int32_t>(NFileList, static_cast<int32_t>(sFileList.size()));
    if (NFileList < 1) {
        iError = 1;
        return;
    }
    log_file::logtext_reset();
    log_file::logtext(" ");
    log_file::logtext("Counting data");
    if (!dispatch(Z, sFileList, NFileList, kCount, iError)) {
        Z.zmap_initialize_count();
        return;
    }
    if (Z.NLine < 1 || Z.NStn < 1 || Z.NPM < 1) {
        Z.zmap_initialize_count();
        log_file::sError[0] = "ERROR: No valid data found.";
        log_file::logerr(1);
        iError = 1;
        return;
    }
    if (Z.NLine > 1) log_file::logtext(summary(Z, " points counted in ", NFileList));
    int32_t ist = 0;
    Z.zmap_allocate(ist);
    if (ist != 0) {
        iError = 1;
        return;
    }
    if (Z.MLine() > 5) log_file::logtext_reset();
    log_file::logtext(" ");
    log_file::logtext("Reading data");
    if (!dispatch(Z, sFileList, NFileList, kRead, iError)) return;
    if (Z.NLine < 1 || Z.NStn < 1 || Z.NPM < 1) {
        log_file::sError[0] = "ERROR: No valid data found.";
        log_file::logerr(1);
        iError = 1;
        return;
    }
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
    if (iError != 0) return;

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
}

}  // namespace slicing
