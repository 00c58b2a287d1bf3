// One table of station files through every program's use of the one
// station-file reader: the front end's points, the review program's station
// store and the section program's station names must hold the same stations
// at the same places, whatever each does besides.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "../program_fixture.h"
#include "common/missing_value.h"
#include "data_files/stn_file.h"
#include "kit/kit.h"
#include "review_plots/review_store.h"
#include "review_plots/stn_file.h"
#include "sections/stn_file.h"
#include "sections/store.h"

namespace {

// Station, easting, northing, elevation.
using point = std::array<double, 4>;
using points = std::vector<point>;

// The name serves to tell the programs apart in failure messages. An empty result from read stands
// both for a read that failed and for one that found no stations, so a test cannot tell the two
// apart.
struct adapter {
    const char* name;
    std::function<points(std::string)> read;
};

// Sets the program id before the read, as the other two adapters do, so each read runs under its
// own program's id. The coordinates come back whole, with no offset to add.
points kaspero(std::string path) {
    prg::set(prg::id::kaspero);
    int32_t n = 0;
    std::vector<double> s, x, y, z;
    float azm = 0, scale = 0;
    if (stn_file::stn_read(path, n, s, x, y, z, azm, scale, log_file::shown) != 0) return {};
    points out;
    // The length of s sets the count, not n, so x, y and z must hold at least as many values as s.
    for (std::size_t i = 0; i < s.size(); ++i) out.push_back({s[i], x[i], y[i], z[i]});
    return out;
}

// This store splits station, easting and northing into an offset for the whole file and a
// remainder per station, so the two are summed to get file values back; elevation has no offset.
// The sum is taken in double because the tests compare exactly: an offset of 100 with a remainder
// of 10 must give 110.
points veltris(std::string path) {
    prg::set(prg::id::veltris);
    namespace sf = review_plots::stn_file;
    sf::data S;
    if (sf::stn_read(S, cft_data::data{}, path, 10.0, {90.0f, 0.0f, 0.0f}, 0, true, log_file::shown) != 0) return {};
    points out;
    for (std::size_t i = 0; i < static_cast<std::size_t>(S.NStn); ++i)
        out.push_back({S.fStnS[i] + static_cast<double>(S.iStnS0), S.fStnX[i] + static_cast<double>(S.iStnX0),
                       S.fStnY[i] + static_cast<double>(S.iStnY0), S.fStnZ[i]});
    return out;
}

// Here easting and northing carry an offset, while station and elevation are used as stored.
// Adding a station offset as in veltris would have no counterpart in this store.
points pantero(std::string path) {
    prg::set(prg::id::pantero);
    sections::store S;
    if (sections::stn_file::stn_read(S, path, missing_value::FMISSING) != 0) return {};
    const auto& sf = S.stn_file;
    points out;
    for (std::size_t i = 0; i < static_cast<std::size_t>(sf.NSTN); ++i)
        out.push_back({sf.FSTNS[i], sf.FSTNX[i] + static_cast<double>(sf.ISTNX0),
                       sf.FSTNY[i] + static_cast<double>(sf.ISTNY0), sf.FSTNZ[i]});
    return out;
}

const std::vector<adapter> kAdapters{{"front end", kaspero}, {"review", veltris}, {"sections", pantero}};

// The text is written to the file as it stands, line ends included. The expected points must be
// listed in ascending station order, since the comparison depends on order.
struct fixture {
    const char* what;
    const char* text;
    points expect;
};

// The four values of a point differ widely in size, so a reader that swaps columns fails the
// comparison. Rows meant to be dropped use station 105 or 2E12, which no expected point has, so
// one wrongly kept shows up as an extra point.
const point p100{100, 1000, 5000, 10}, p110{110, 1010, 5000, 11}, p120{120, 1020, 5000, 12};

const std::vector<fixture> kFixtures{
    {"numbers only", "100 1000 5000 10\n110 1010 5000 11\n120 1020 5000 12\n", {p100, p110, p120}},
    // A label line after data changes the columns of the lines after it only.
    {"labels after data", "100 1000 5000 10\n110 1010 5000 11\nSTATION NORTH EAST ELEV\n120 5000 1020 12\n",
     {p100, p110, p120}},
    // A label line missing a column stops the data after it, not before it.
    {"bad labels after data", "100 1000 5000 10\n110 1010 5000 11\nSTN E N Z\n120 1020 5000 12\n", {p100, p110}},
    {"bad labels, then good ones", "Line 7 stations\nStation,East,North,Elev\n100,1000,5000,10\n110,1010,5000,11\n",
     {p100, p110}},
    {"labels in words, reordered", "Elevation,Northing,Easting,Station\n10,5000,1000,100\n11,5000,1010,110\n",
     {p100, p110}},
    {"comments and CR LF", "! written by hand\r\n$ survey\r\n\r\n\"quoted\"\r\n100 1000 5000 10\r\n/ 5 6 7 8\r\n"
                           "\\ 9 9 9 9\r\n110 1010 5000 11\r\n",
     {p100, p110}},
    {"blank or missing value drops the line", "100 1000 5000 10\n105 1005 5000 *\n110 1010 5000 11\n105,1005,,10\n",
     {p100, p110}},
    {"out of range drops the line", "2E12 1000 5000 10\n100 1000 5000 10\n105 1005 5000 -3E12\n110 1010 5000 11\n",
     {p100, p110}},
    {"descending comes back ascending", "120 1020 5000 12\n110 1010 5000 11\n100 1000 5000 10\n", {p100, p110, p120}},
    {"a repeated point is held once", "100 1000 5000 10\n110 1010 5000 11\n110 1010 5000 11\n", {p100, p110}},
};

class StationAdapters : public program_test::ProgramTest {
protected:
    void SetUp() override { enter(prg::id::test, "stn_adapters"); }
    void TearDown() override { leave(); }
};

// Vector equality checks count, order and every double exactly, with no tolerance. EXPECT lets the
// remaining programs and rows run after a mismatch.
TEST_F(StationAdapters, EveryProgramHoldsTheSameStations) {
    for (const fixture& f : kFixtures) {
        const std::string file = write("line.stn", f.text);
        for (const adapter& a : kAdapters) {
            // Resetting before each read keeps script state left by one program's reader from
            // reaching the next.
            kit::script::reset();
            EXPECT_EQ(a.read(file), f.expect) << f.what << " through the " << a.name;
        }
    }
}

// The first text has the same bad label line as a row of kFixtures, but with no data before it, so
// nothing is kept.
TEST_F(StationAdapters, AFileWithoutValidDataGivesNoStations) {
    for (const char* text : {"Stn E N Z\n100 1000 5000 10\n", "! only a comment\n", ""}) {
        const std::string file = write("none.stn", text);
        for (const adapter& a : kAdapters) {
            kit::script::reset();
            EXPECT_TRUE(a.read(file).empty()) << '"' << text << "\" through the " << a.name;
        }
    }
}

}  // namespace
