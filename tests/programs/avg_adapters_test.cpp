// One table of averaged data files through both programs' use of the one
// .avg reader: the front end (its count, then the read of the line into
// sounding records) and the review program (its transient store) must find
// the same soundings with the same window centres and values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../program_fixture.h"
#include "soundings_table.h"
#include "data_files/avg_file.h"
#include "tests/support/front_end/reset_all.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"
#include "review_app/avg_file.h"
#include "tests/support/review_app/reset_all.h"
#include "review_plots/tmd_data.h"

namespace {

using namespace soundings_table;

// The coil area of the files is 1000 m^2, so the front end's values in
// nV/(A m^2) are the file's uV/A.
soundings front_end(const std::string& path) {
    prg::set(prg::id::kaspero);
    front_end::reset_all();
    tmp_data::first_pass fp;
    if (avg_file::avg_count(fp, path, log_file::shown) != 0) return {};
    ivx_data::control_file cf;
    if (ivx_data::ivx_allocate_htrn(cf, 8) != 0) return {};
    if (avg_file::avg_read(cf, fp, path, fp.CLineList[0], log_file::shown) != 0) return {};
    soundings out = of_sounding_records(cf);
    sort_by_station(out);
    return out;
}

soundings review(const std::string& path) {
    prg::set(prg::id::veltris);
    review_app::reset_all();
    if (review_app::avg_file::avg_read(path, log_file::shown) != 0) return {};
    soundings out = of_review_store(true);
    sort_by_station(out);
    return out;
}

const std::vector<std::pair<const char*, std::function<soundings(const std::string&)>>> kAdapters{
    {"front end", front_end}, {"review", review}};

const std::string kSurvey = "$ Line.Name = L1\n$ Survey.Array = INL\n$ Tx.VkrStn = 1\n$ Tx.Freq = 25\n$ Tx.Amp = 1\n"
                            "$ Rx.Area = 1000\n$ Rx.Cmp = Hz\n$ Stn.VkrBeg = 0\n$ Stn.VkrInc = 1\n$ Stn.Beg = 0\n"
                            "$ Stn.Inc = 1\n";

struct fixture {
    const char* what;
    std::string text;
    soundings expect;
};

const std::vector<fixture> kFixtures{
    {"two stations", kSurvey + "TWIN.CENTER DBDT.MAG RX.VKRSTN\n0.1 25 100\n0.2 12 100\n0.1 30 200\n",
     {{100, {{0.1f, 25}, {0.2f, 12}}}, {200, {{0.1f, 30}}}}},
    // A label line changes the columns of the lines after it only.
    {"labels after data", kSurvey + "TIME MAGNITUDE STATION\n0.1 25 100\nSTATION MAGNITUDE TIME\n200 30 0.1\n",
     {{100, {{0.1f, 25}}}, {200, {{0.1f, 30}}}}},
    // A label line without a required column stops its section until good labels come.
    {"bad labels after data", kSurvey + "TIME MAGNITUDE STATION\n0.1 25 100\nSTATION VALUE\n200 30\n",
     {{100, {{0.1f, 25}}}}},
    {"comments and CR LF", "! survey\r\n" + kSurvey + "\\ columns\r\nTIME,MAGNITUDE,STATION\r\n0.1,25,100\r\n",
     {{100, {{0.1f, 25}}}}},
    // The station of a record stands for the data lines after it.
    {"station from a record", kSurvey + "$ Rx.VkrStn = 300\nTIME MAGNITUDE\n0.1 25\n0.2 12\n",
     {{300, {{0.1f, 25}, {0.2f, 12}}}}},
    // A number is read from the whole of its field, however long.
    {"long numbers", kSurvey + "TIME MAGNITUDE STATION\n0.1 1.234567890123E+01 100\n",
     {{100, {{0.1f, 12.3456789f}}}}},
};

class AvgAdapters : public program_test::ProgramTest {
protected:
    void SetUp() override { enter(prg::id::test, "avg_adapters"); }
    void TearDown() override { leave(); }
};

TEST_F(AvgAdapters, BothProgramsFindTheSameSoundings) {
    for (const fixture& f : kFixtures) {
        const std::string file = write("line.avg", f.text);
        for (const auto& [name, read] : kAdapters) {
            kit::script::reset();
            expect_same(read(file), f.expect, std::string(f.what) + " through the " + name);
        }
    }
}

}  // namespace
