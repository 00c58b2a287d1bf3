// Survey information (.mde) and station location (.stn) files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "numerics/survey_geometry.h"
#include "readers_test_support.h"
#include "data_files/mde_file.h"
#include "data_files/stn_file.h"
#include "common/log_file.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"

namespace {

using readers_test::fixture;

class Files : public readers_test::ReadersTest {
protected:
    struct stn_result {
        int32_t n = 0, ierr = 9;
        std::vector<double> s, x, y, z;
        float azm = 0, scale = 0;
    };
    static stn_result stn(std::string path) {
        stn_result r;
        r.ierr = stn_file::stn_read(path, r.n, r.s, r.x, r.y, r.z, r.azm, r.scale, log_file::shown);
        return r;
    }
};

}  // namespace

TEST_F(Files, MdeRecordsAtPriorityOneThenDefaults) {
    std::string path = fixture("survey_crlf_bom.mde");
    EXPECT_EQ(mde_file::mde_read(cf, fp, path, log_file::shown), 0);
    EXPECT_EQ(mdp_data::MdJob.sName, "Test survey");  // no CR kept
    EXPECT_EQ(mdp_data::MdTx.fLength[0], 100.0f);     // leading blanks before "$"
    EXPECT_EQ(mdp_data::MdTx.lLength[0], 1);
    EXPECT_EQ(mdp_data::MdTx.NTurn, 3);               // "TEM:" prefix
    EXPECT_EQ(mdp_data::MdTx.fFreq, 1.0f);            // another program's record; and after Ctrl-Z nothing
    // Station numbering: a negative increment stays and is the client's too.
    EXPECT_EQ(mdp_data::MdStn.dStnVkrBeg, 0.0);
    EXPECT_EQ(mdp_data::MdStn.dStnBeg, 0.0);
    EXPECT_EQ(mdp_data::MdStn.dStnVkrInc, -2.0);
    EXPECT_EQ(mdp_data::MdStn.dStnInc, -2.0);
    // A small coil's area is taken as the file gives it, everywhere.
    EXPECT_EQ(cf.RxArea, 0.005f);
    EXPECT_EQ(mdp_data::MdRx.fArea0, 0.005f);
    EXPECT_EQ(fp.fRxArea, (std::array<float, 3>{0.005f, 0.005f, 0.005f}));
    EXPECT_EQ(fp.iSurveyArray, 1);
    EXPECT_EQ(fp.dStnInc, -2.0);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Files, MdeMissingAndCancelledGivesTheDefaults) {
    kit::script::file_cancel();
    std::string path = "no_such_survey.mde";
    EXPECT_EQ(mde_file::mde_read(cf, fp, path, log_file::shown), 1);  // no file read; the defaults follow all the same
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(fp.dStnVkrInc, 1.0);
    EXPECT_EQ(fp.dStnInc, 1.0);
    EXPECT_EQ(fp.dStnBeg, 0.0);
    EXPECT_EQ(mdp_data::MdRx.fArea[2], 10000.0f);
    ASSERT_EQ(kit::script::records_of("file").size(), 1u);
    EXPECT_EQ(kit::script::records_of("file")[0].title, "Select optional survey information file.");
}

TEST_F(Files, StationFileLayouts) {
    for (const char* name : {"numbers_only.stn", "labels_reordered.stn"}) {
        const stn_result r = stn(fixture(name));
        EXPECT_EQ(r.ierr, 0) << name;
        ASSERT_EQ(r.n, 3) << name;
        EXPECT_EQ(r.s, (std::vector<double>{100, 110, 120})) << name;
        EXPECT_EQ(r.z.front(), name[0] == 'n' ? 5.0 : 7.0) << name;
        EXPECT_FLOAT_EQ(r.azm, name[0] == 'n' ? 90.0f : -90.0f) << name;
        EXPECT_FLOAT_EQ(r.scale, 1.0f) << name;
    }
    const stn_result bad = stn(fixture("short_labels.stn"));
    EXPECT_EQ(bad.ierr, 1);
    EXPECT_EQ(bad.n, 0);
    EXPECT_NE(last_box().find("ERROR: No valid data recovered from short_labels.stn"), std::string::npos);
    EXPECT_EQ(count_of(error_file(), "ERROR: Missing station, easting, northing or elevation data in:"), 2);
}

TEST_F(Files, StationRangesRepeatsAndSeparation) {
    const stn_result r = stn(fixture("bad_points.stn"));
    EXPECT_EQ(r.ierr, 0);
    EXPECT_EQ(r.s, (std::vector<double>{90, 100}));
    EXPECT_FLOAT_EQ(r.azm, 0.0f);
    EXPECT_FLOAT_EQ(r.scale, 1.0f);
    ASSERT_EQ(boxes().size(), 1u);  // the first error of the call
    EXPECT_EQ(boxes()[0], "ERROR: |Station|=| 0.20000E+13| > 1.0E12 on bad_points.stn line 2");
    EXPECT_NE(error_file().find("ERROR: |Station|=| 0.30000E+13| > 1.0E12 on bad_points.stn line 3"),
              std::string::npos);
    EXPECT_NE(error_file().find("Stn     101.00 at       0.00 E,       0.01 N and"), std::string::npos);
}

TEST_F(Files, StationAzimuthAndMedianSpacingIndependently) {
    // A line with uneven spacing; the reference uses std::atan2 and std::nth_element.
    const std::vector<std::array<double, 3>> pts{{10, 0, 0}, {12, 3, 4}, {15, 6, 8}, {20, 9, 20}, {21, 9, 21}};
    std::ofstream("line.stn") << "Station,East,North,Elev\n" << [&] {
        std::string s;
        for (auto it = pts.rbegin(); it != pts.rend(); ++it)
            s += std::to_string((*it)[0]) + "," + std::to_string((*it)[1]) + "," + std::to_string((*it)[2]) + ",0\n";
        return s;
    }();
    const stn_result r = stn("line.stn");
    ASSERT_EQ(r.n, 5);
    const double azm = survey_geometry::degrees(std::atan2(9.0, 21.0));
    EXPECT_NEAR(r.azm, azm, 1e-4);
    std::vector<double> del;
    for (std::size_t k = 0; k + 1 < pts.size(); ++k)
        del.push_back(std::hypot(pts[k + 1][1] - pts[k][1], pts[k + 1][2] - pts[k][2]) / (pts[k + 1][0] - pts[k][0]));
    const std::size_t k = (pts.size() + 1) / 2 - 1;
    std::nth_element(del.begin(), del.begin() + static_cast<long>(k), del.end());
    EXPECT_NEAR(r.scale, del[k], 1e-5);
    // Points of one station at two places: the one listed first stays, and
    // that is said.
    std::ofstream("twice.stn") << "100 0 0 1\n100 7 7 1\n";
    kit::script::clear_records();
    EXPECT_EQ(stn("twice.stn").n, 1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("Station 100.00 is listed twice in twice.stn, on lines 1 and 2:"), std::string::npos)
        << boxes()[0];
    EXPECT_NE(boxes()[0].find("line 1's point (0.00 E, 0.00 N) is used"), std::string::npos) << boxes()[0];
}

// A line of 3,000 points that turns after point 2,100: every point is held,
// so that a sounding at station 2,500 is placed where the file puts it and
// not extended along the line's first 2,048 points (north 35,000 instead of
// 31,000), and no box stops the build.
TEST_F(Files, LongStationFilesAreReadWhole) {
    auto place = [](int i) {
        return i <= 2100 ? std::array<double, 2>{5000.0, 10000.0 + 10.0 * i}
                         : std::array<double, 2>{5000.0 + 10.0 * (i - 2100), 31000.0};
    };
    {
        std::ofstream out("long.stn");
        out << "Station,East,North,Elevation\n";
        for (int i = 1; i <= 3000; ++i) out << i << "," << place(i)[0] << "," << place(i)[1] << ",250\n";
    }
    const stn_result r = stn("long.stn");
    EXPECT_EQ(r.ierr, 0);
    ASSERT_EQ(r.n, 3000);
    EXPECT_EQ(r.s.back(), 3000.0);
    EXPECT_EQ(r.x[2499], 9000.0);
    EXPECT_EQ(r.y[2499], 31000.0);
    EXPECT_TRUE(boxes().empty());
}

// How each program's layout of a station file takes a label line: each
// column the leftmost free label holding its word, in any case; the four
// required ones or the line is refused (and the data after it wait for a
// good one); only the columns of the layout and the labels within its field
// count; an unreadable field named by the file's label (upper-cased by the
// front end).
TEST_F(Files, StationLabelsUnderEachLayout) {
    using namespace stn_file;
    layout front;  // the front end's
    front.min_length = 2;
    front.upcase_labels = true;
    layout review;  // the review program's
    review.columns.set(cHeading).set(cPitch).set(cRoll).set(cLine).set(cDepth).set(cMuxBox).set(cElectrode);
    review.four_byte.set(cElev).set(cHeading).set(cPitch).set(cRoll).set(cDepth);
    review.max_fields = 16;
    layout section;  // the section program's
    section.columns.set(cName).set(cLine);
    section.four_byte.set(cStation).set(cElev).set(cLine);
    struct labelled {
        const char* what;
        const layout* how;
        const char* line;
        std::vector<std::pair<column, double>> value;  // of the row "1,2,3,4,5,6", empty: refused
    };
    const labelled cases[] = {
        {"any order and case", &front, "Northing, easting, ELEVATION, Station",
         {{cStation, 4}, {cEast, 2}, {cNorth, 1}, {cElev, 3}}},
        {"the leftmost label holding the word", &front, "StationElev East North Elev Elev2",
         {{cStation, 1}, {cEast, 2}, {cNorth, 3}, {cElev, 4}}},
        {"no STATION in Stn", &front, "Stn East North Elev", {}},
        {"a column the layout leaves out", &front, "Line Station East North Elev", {{cStation, 2}, {cElev, 5}}},
        {"... is read where it maps it", &section, "Line Station East North Elev", {{cLine, 1}, {cStation, 2}}},
        {"the review program's columns", &review, "Station East North Elev Depth Heading",
         {{cDepth, 5}, {cHeading, 6}, {cPitch, 0}}},
        {"labels beyond the front end's eighth", &front, "A B C D E Station East North Elev", {}},
        {"... within the review program's sixteen", &review, "A B C D E Station East North Elev",
         {{cStation, 6}, {cElev, 9}}},
    };
    for (const labelled& c : cases) {
        SCOPED_TRACE(c.what);
        // One number per label: a line with more fields is refused.
        std::string numbers;
        std::istringstream words(c.line);
        int n = 0;
        for (std::string w; words >> w;) {
            ++n;
            numbers += (n > 1 ? "," : "") + std::to_string(n);
        }
        std::ofstream(std::string("labels.stn")) << c.line << "\n" << numbers << "\n";
        const table t = read_table("labels.stn", *c.how, log_file::shown);
        ASSERT_FALSE(t.entries.empty());
        const auto& l = std::get<labels>(t.entries[0]);
        EXPECT_EQ(l.valid, !c.value.empty());
        if (c.value.empty()) {
            EXPECT_EQ(t.entries.size(), 1u);  // the data wait for a good label line
            continue;
        }
        ASSERT_EQ(t.entries.size(), 2u);
        const auto& r = std::get<row>(t.entries[1]);
        for (const auto& [col, v] : c.value) {
            EXPECT_EQ(r.mapped[col], v != 0) << columns().columns[col].name;
            if (v != 0) {
                EXPECT_EQ(r.value[col], v) << columns().columns[col].name;
            }
        }
        EXPECT_EQ(l.mapped, r.mapped);
    }

    // The file's label names an unreadable field; before any label line the
    // column's word does.
    EXPECT_EQ(log_file::log_initialize("stntest"), 0);
    std::ofstream("bad.stn") << "1 x 3 4\nStation Easting North Elev\n1 2 y 4\n";
    (void)read_table("bad.stn", front, log_file::shown);
    (void)read_table("bad.stn", review, log_file::shown);
    const std::string err = error_file();
    EXPECT_EQ(count_of(err, "ERROR reading real*8 EAST value from x"), 2) << err;
    EXPECT_EQ(count_of(err, "ERROR reading real*8 NORTH value from y"), 1) << err;  // the front end's
    EXPECT_EQ(count_of(err, "ERROR reading real*8 North value from y"), 1) << err;  // the review program's
}

// Which rows stand under their columns: empty fields at the end of the label
// line or of a row hold nothing that a split number could have moved and do
// not count; a value beyond the columns (a thousands separator's second half)
// drops the row, named.
TEST_F(Files, StationRowsEndingInEmptyFieldsFitTheirColumns) {
    using namespace stn_file;
    const layout front;
    struct fit {
        const char* what;
        const char* labels;
        const char* row;
        bool read;
    };
    const fit cases[] = {
        {"as many fields as labels", "Station,East,North,Elev", "100,1000,5000,10", true},
        {"a row ending in a comma", "Station,East,North,Elev", "100,1000,5000,10,", true},
        {"a row ending in empty fields", "Station,East,North,Elev", "100,1000,5000,10,,", true},
        {"labels ending in a comma", "Station,East,North,Elev,", "100,1000,5000,10", true},
        {"a value beyond the columns", "Station,East,North,Elev", "100,1000,5,000,10", false},
        {"... with labels ending in a comma", "Station,East,North,Elev,", "100,1000,5,000,10", false},
        {"an empty field before a last value", "Station,East,North,Elev", "100,1000,5000,,10", false},
    };
    for (const fit& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream("fit.stn") << c.labels << "\n" << c.row << "\n";
        std::vector<std::string> said;
        const table t = read_table("fit.stn", front, [&](const log_file::message& m) {
            for (const std::string& l : m.lines) said.push_back(l);
        });
        ASSERT_FALSE(t.entries.empty());
        EXPECT_EQ(t.entries.size(), c.read ? 2u : 1u);
        const bool named = std::any_of(said.begin(), said.end(), [](const std::string& l) {
            return l.find("fit.stn line 2: 5 fields where the columns are 4:") != std::string::npos;
        });
        EXPECT_EQ(named, !c.read);
    }
}
