// Reading a ".stn" station file into the station store.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include "common/file_util.h"
#include "common/fortran_format.h"
#include "common/log_file.h"
#include "common/missing_value.h"
#include "common/real_util.h"
#include "common/str_util.h"
#include "data_files/stn_file.h"
#include "kit/kit.h"
#include "review_plots/stn_file.h"

namespace review_plots::stn_file {

namespace {

std::size_t u(int32_t i) { return static_cast<std::size_t>(i); }

constexpr int32_t kFields = 16;

// An automatic read keeps its messages to the error file.
void report(const log_file::message& m, bool bAuto, const log_file::report_to& say) {
    say({m.lines, bAuto ? log_file::channel::error_file : log_file::channel::box});
}

// A value that cannot be written in the format appears as "*", so a message still goes out.
std::string fixed(double v, const char* fmt) { return fortran_format::write(fmt, {v}).value_or("*"); }

// One point as read, before the origins are taken off.
struct point {
    // Station, line, easting and northing stay in double until store_points has subtracted the
    // origins; a float would lose the decimals of large coordinates.
    double s, l, x, y;
    // Elevation, heading, pitch, roll and depth, in that order.
    float z, h, p, r, d;
    int32_t box, chn;
};

// index_fname counts from 1, hence the subtraction. The name is cut to 64 characters.
std::string name_of(const std::string& path) {
    return path.substr(static_cast<std::size_t>(file_util::index_fname(path)) - 1, 64);
}

// The file to read: sStnFile, or (unless bAuto) one the user picks; false
// when there is none. sName is its name.
bool find_file(std::string& sStnFile, std::string& sName, bool bAuto, const log_file::report_to& say) {
    sName = name_of(sStnFile);
    say({{"", "Searching for file", sStnFile}, log_file::channel::log});
    if (file_util::file_exists(sStnFile)) return true;
    if (bAuto) {
        say({{"Did not find stn file " + sName, "Stn file import canceled."}, log_file::channel::log});
        return false;
    }
    // The caller's path is cleared before the dialog and then receives the choice, so after a
    // cancel the old path is gone.
    sStnFile.clear();
    kit::WSelectFile2("Select optional station location file or select Cancel|*.stn|", 130, sStnFile,
                      "Select optional .stn file");
    if (kit::WInfoDialog(kit::ExitButtonCommon) != 1) {
        say({{"Stn file import canceled."}, log_file::channel::log});
        return false;
    }
    sName = name_of(sStnFile);
    return true;
}

// The columns the review takes of a station file, and which of them are
// 4-byte reals.
::stn_file::layout review_layout() {
    namespace sf = ::stn_file;
    sf::layout how;
    // The line column is requested here but not marked as a 4-byte real below, which matches the
    // double that point keeps for it. Station, easting, northing and elevation are the position
    // columns that a label line must have, and read_points takes them without a request here.
    how.columns.set(sf::cHeading).set(sf::cPitch).set(sf::cRoll).set(sf::cLine).set(sf::cDepth);
    how.columns.set(sf::cMuxBox).set(sf::cElectrode);
    how.four_byte.set(sf::cElev).set(sf::cHeading).set(sf::cPitch).set(sf::cRoll).set(sf::cDepth);
    how.max_fields = kFields;
    return how;
}

// The points of the file's rows in file order, checked: a column a row does
// not map keeps the value of the last row that did, a row with a value
// beyond reason is left out. Label lines without the four position columns
// and the values beyond reason are reported; heading_mapped tells whether a
// label line maps a heading.
std::vector<point> read_points(const ::stn_file::table& t, double dLineNumber, const std::array<float, 3>& fLineHPR,
                               bool bAuto, const std::string& sName, bool& heading_mapped,
                               const log_file::report_to& say) {
    namespace sf = ::stn_file;
    int32_t nErr = 0;
    heading_mapped = false;
    std::vector<point> points;
    // Values for columns the file does not map. Without a line column the points belong to
    // dLineNumber, and without heading, pitch or roll they take the caller's three angles. Mux box
    // and electrode start at 0.
    point w{0, dLineNumber, 0, 0, 0, fLineHPR[0], fLineHPR[1], fLineHPR[2], 0.0f, 0, 0};
    for (const sf::entry& e : t.entries) {
        if (const auto* l = std::get_if<sf::labels>(&e)) {
            if (!l->valid) {
                report({{"ERROR: Missing station, easting, northing or elevation data on record " +
                             std::to_string(l->record),
                         l->text}},
                       bAuto, say);
            } else {
                say({{"Have found correct column labels, now reading numerical data."}, log_file::channel::log});
            }
            // Once set, the flag stays set, even if a later label line maps no heading.
            if (l->mapped[sf::cHeading]) heading_mapped = true;
            continue;
        }
        const sf::row& r = std::get<sf::row>(e);
        // Copies a column into the field and casts it to the field's type. An unmapped column
        // leaves the field as it was carried over.
        auto take = [&](sf::column c, auto& v) {
            if (r.mapped[c]) v = static_cast<std::remove_reference_t<decltype(v)>>(r.value[c]);
        };
        point p = w;
        take(sf::cStation, p.s);
        take(sf::cEast, p.x);
        take(sf::cNorth, p.y);
        take(sf::cElev, p.z);
        take(sf::cHeading, p.h);
        take(sf::cPitch, p.p);
        take(sf::cRoll, p.r);
        take(sf::cLine, p.l);
        take(sf::cDepth, p.d);
        take(sf::cMuxBox, p.box);
        take(sf::cElectrode, p.chn);
        // The carried values are updated before the range check, so a row that is left out still
        // passes its values on to later rows that do not map those columns.
        w = p;
        // out_of_range gives the first offending column, or nColumns when the row is in order.
        if (const std::size_t k = sf::out_of_range(r); k != sf::nColumns) {
            ++nErr;
            log_file::message m{{sf::range_message(r, k, "(ES12.5)", sName)}};
            if (k == sf::cElev) m.lines.push_back("Spurious data will be dropped.");
            // The first bad row is told in full, and the later ones put just their first line in
            // the error file, so a file with many bad rows does not flood the user with messages.
            if (nErr == 1) say(m);
            else
                say({{m.lines[0]}, log_file::channel::error_file});
            continue;
        }
        points.push_back(p);
    }
    return points;
}

void widen(float v, float& lo, float& hi) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
}

// The points into the store, each quantity off its origin (the mean rounded
// to a multiple of 10000), with the whole file's ranges.
void store_points(data& S, const std::vector<point>& points, bool heading_mapped) {
    // Needs at least one point, because the means divide by the count; stn_read returns before
    // this call when there is none.
    std::array<double, 4> sum{};
    for (const point& p : points) {
        sum[0] += p.s;
        sum[1] += p.l;
        sum[2] += p.x;
        sum[3] += p.y;
    }
    const auto n = static_cast<double>(points.size());
    // A mean northing of 5123456 gives 512.3456, rounded to 512, and so an origin of 5120000. A
    // northing of 5123456.78 is then stored as 3456.78, which a float holds to better than a
    // thousandth, whereas floats near five million are 0.5 apart.
    auto origin = [&](double s) { return static_cast<int32_t>(10000 * std::lround(s / n / 10000.0)); };
    S.iStnS0 = origin(sum[0]);
    S.iStnL0 = origin(sum[1]);
    S.iStnX0 = origin(sum[2]);
    S.iStnY0 = origin(sum[3]);
    S.NStn = static_cast<int32_t>(points.size());
    // The number of lines is not known yet, so it is set to the most there can be, one per point.
    // stn_initialize sizes the line arrays by it, which leaves build_line_table enough room, and
    // with several points it makes stn_sort order by line and station.
    S.NStnLine = S.NStn;
    int32_t ierr = 0;
    stn_initialize(S, ierr);
    // Must follow stn_initialize, which sets the flag to 0. With 2, stn_read keeps the file's
    // headings; with 0, it has stn_heading_update fill them in.
    S.lStnAzm = heading_mapped ? 2 : 0;
    for (int32_t i = 0; i < S.NStn; ++i) {
        const point& p = points[u(i)];
        S.fStnS[u(i)] = static_cast<float>(p.s - S.iStnS0);
        S.fStnL[u(i)] = static_cast<float>(p.l - S.iStnL0);
        S.fStnX[u(i)] = static_cast<float>(p.x - S.iStnX0);
        S.fStnY[u(i)] = static_cast<float>(p.y - S.iStnY0);
        S.fStnZ[u(i)] = p.z;
        S.fStnH[u(i)] = p.h;
        S.fStnP[u(i)] = p.p;
        S.fStnR[u(i)] = p.r;
        // Depths are stored as zero or negative whatever sign the file uses: 5 and -5 both become
        // -5.
        S.fStnD[u(i)] = -std::fabs(p.d);
        S.iMuxBox[u(i)] = p.box;
        S.iMuxChn[u(i)] = p.chn;
        widen(S.fStnS[u(i)], S.fSSmin, S.fSSmax);
        widen(S.fStnL[u(i)], S.fSLmin, S.fSLmax);
        widen(S.fStnX[u(i)], S.fSXmin, S.fSXmax);
        widen(S.fStnY[u(i)], S.fSYmin, S.fSYmax);
        widen(p.z, S.fSZmin, S.fSZmax);
        widen(p.d, S.fSDmin, S.fSDmax);
    }
}

// The line table of the sorted store: one entry per run of points of one line.
void build_line_table(data& S) {
    S.NStnLine = 0;
    // The missing value differs from a real line number, so the first point opens the first entry.
    double prev = missing_value::DMISSING;
    for (int32_t i = 1; i <= S.NStn; ++i) {
        const double l = static_cast<double>(S.fStnL[u(i - 1)]) + S.iStnL0;
        // The tolerance is ten spacings of the previous line number, so rounding from adding the
        // origin back does not split a line.
        if (std::fabs(l - prev) > 10.0 * real_util::spacing(prev)) {
            ++S.NStnLine;
            S.dStnLine[u(S.NStnLine - 1)] = l;
            S.iStnBeg[u(S.NStnLine - 1)] = i;
            prev = l;
        }
        S.iStnEnd[u(S.NStnLine - 1)] = i;
    }
}

// Repeated and coincident points, line by line. What is kept moves up over
// what is dropped, so the store holds only distinct points; the first two
// coincident ones of the file are reported.
void drop_repeated_points(data& S, bool bAuto, const log_file::report_to& say) {
    // Positions count from 1. The target never lies beyond the source, so compacting in place
    // overwrites no point that is still to be read. An array added to the store has to be copied
    // here too.
    auto copy_point = [&S](int32_t from, int32_t to) {
        for (auto* v : {&S.fStnS, &S.fStnL, &S.fStnX, &S.fStnY, &S.fStnZ, &S.fStnH, &S.fStnP, &S.fStnR, &S.fStnD})
            (*v)[u(to - 1)] = (*v)[u(from - 1)];
        S.iMuxBox[u(to - 1)] = S.iMuxBox[u(from - 1)];
        S.iMuxChn[u(to - 1)] = S.iMuxChn[u(from - 1)];
    };
    int32_t nNear = 0, kept = 0;
    for (int32_t L = 0; L < S.NStnLine; ++L) {
        const int32_t i1 = S.iStnBeg[u(L)], i2 = S.iStnEnd[u(L)];
        // The first point of a line is kept without a test, so no line loses its last entry and
        // points are not compared across lines.
        ++kept;
        copy_point(i1, kept);
        S.iStnBeg[u(L)] = kept;
        for (int32_t i = i1 + 1; i <= i2; ++i) {
            const int32_t J = kept;
            // The same station within 0.0001 is dropped without a message. The comparison is with
            // the last point kept, not with the one just before: stations 1, 2, 2, 3 leave 1, 2,
            // 3.
            if (std::fabs(S.fStnS[u(i - 1)] - S.fStnS[u(J - 1)]) <= 1.0E-4f) continue;
            const float dx = S.fStnX[u(i - 1)] - S.fStnX[u(J - 1)], dy = S.fStnY[u(i - 1)] - S.fStnY[u(J - 1)],
                        dd = S.fStnD[u(i - 1)] - S.fStnD[u(J - 1)];
            // The limit applies to the squared distance, so different stations less than 0.01
            // apart count as coincident. Offsets of 0.006 east and 0.006 north give 0.000072, and
            // the later point goes. Depth takes part in the distance, elevation does not.
            if (dx * dx + dy * dy + dd * dd >= 1.0E-4f) {
                copy_point(i, ++kept);
                continue;
            }
            if (++nNear <= 2) {
                auto f11 = [](double v) { return fixed(v, "(F11.2)"); };
                report({{"WARNING: Line " + fixed(S.dStnLine[u(L)], "(F0.1)") +
                             ", Near zero station separation between",
                         "Stn" + f11(static_cast<double>(S.fStnS[u(i - 1)]) + S.iStnS0) + " at" +
                             f11(static_cast<double>(S.fStnX[u(i - 1)]) + S.iStnX0) + " E," +
                             f11(static_cast<double>(S.fStnY[u(i - 1)]) + S.iStnY0) + " N and",
                         "Stn" + f11(static_cast<double>(S.fStnS[u(J - 1)]) + S.iStnS0) + " at" +
                             f11(static_cast<double>(S.fStnX[u(J - 1)]) + S.iStnX0) + " E," +
                             f11(static_cast<double>(S.fStnY[u(J - 1)]) + S.iStnY0) + " N, will drop this data."}},
                       bAuto, say);
                say({{"Dropping (stn,x,y,z) data due to near 0 stn separation."}, log_file::channel::log});
            }
        }
        S.iStnEnd[u(L)] = kept;
    }
    // The slots freed at the end get the same empty values that stn_initialize uses. NStn may
    // shrink only after this loop, which needs the old count.
    for (int32_t i = kept + 1; i <= S.NStn; ++i) {
        for (auto* v : {&S.fStnS, &S.fStnL, &S.fStnX, &S.fStnY, &S.fStnZ, &S.fStnH, &S.fStnP, &S.fStnR})
            (*v)[u(i - 1)] = missing_value::FMISSING;
        S.fStnD[u(i - 1)] = 0.0f;
        S.iMuxBox[u(i - 1)] = S.iMuxChn[u(i - 1)] = 0;
    }
    S.NStn = kept;
}

}  // namespace

// Returns 0 on success and 1 when no usable file or point is found; otherwise it passes on the
// error of the last step that set one. sStnFile can come back changed, to the file picked by the
// user.
int32_t stn_read(data& S, const cft_data::data& colours, std::string& sStnFile, double dLineNumber,
                 const std::array<float, 3>& fLineHPR, int32_t lLineAzm, bool bAuto, const log_file::report_to& say) {
    // The counts are cleared first, so a failed read leaves an empty store and not the previous
    // file's stations.
    S.NStn = S.NStnLine = 0;
    S.lStnAzm = lLineAzm;
    std::string sName;
    if (!find_file(sStnFile, sName, bAuto, say)) return 1;

    // Read.
    const ::stn_file::table t = ::stn_file::read_table(sStnFile, review_layout(), say);
    if (t.status == 1) {
        say({{"Stn file import canceled."}, log_file::channel::log});
        return 1;
    }
    if (t.status == 3) {
        report({text_encoding::refusal(t.kind, sName)}, bAuto, say);
        return 1;
    }
    say({{"Reading station location data from", sStnFile}, log_file::channel::log});

    // Check.
    bool heading_mapped = false;
    const std::vector<point> points = read_points(t, dLineNumber, fLineHPR, bAuto, sName, heading_mapped, say);
    // A read error part way is reported but does not end the import: the points read before it are
    // used.
    if (t.status == 2) {
        report({{"ERROR while reading " + sName + " near line " + std::to_string(t.failed_line)}}, bAuto, say);
    }
    if (points.empty()) {
        const std::string sLine(str_util::trim(fixed(dLineNumber, "(F15.3)")));
        report({{"ERROR: No valid line " + sLine + " data recovered from " + sName,
                 "Expecting space or comma separated columns of station,easting,northing,elevation for line " + sLine,
                 "(and optional heading, pitch, roll, depth, line columns)."}},
               bAuto, say);
        return 1;
    }

    // Store.
    store_points(S, points, heading_mapped);
    int32_t iError = 0;
    // The order of these steps is fixed. The line table needs sorted points, the removal of
    // repeats needs the table and corrects it, and the statistics must see the final points.
    stn_sort(S, iError);
    build_line_table(S);
    drop_repeated_points(S, bAuto, say);
    stn_line_stats(S, iError, say);
    // Runs after the statistics because the headings it writes are the fitted line trends.
    if (S.lStnAzm < 1) stn_heading_update(S, iError);
    if (!bAuto) stn_plot_map(S, colours, sName, dLineNumber, iError, say);
    say({{std::to_string(S.NStn) + " distinct points read from " + sName}, log_file::channel::log});
    return S.NStn < 1 ? 1 : iError;
}

}  // namespace review_plots::stn_file
