// One table of raw .q files through both programs' use of the one .q reader:
// the front end (first block, dB/dt records, values over the coil area) and
// the review program (every confirmed block) must find the same soundings
// with the same window centres and values.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../program_fixture.h"
#include "soundings_table.h"
#include "data_files/q_file.h"
#include "tests/support/front_end/reset_all.h"
#include "inversion_files/ivx_data.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"
#include "review_app/q_file.h"
#include "tests/support/review_app/reset_all.h"
#include "review_plots/tmd_data.h"

namespace {

using namespace soundings_table;

soundings front_end(const std::string& path) {
    prg::set(prg::id::kaspero);
    front_end::reset_all();
    tmp_data::first_pass fp;
    fp.fRxArea = {1000.0f, 1000.0f, 1000.0f};  // values come back x 1
    if (q_file::q_count(fp, path, log_file::shown) != 0) return {};
    ivx_data::control_file cf;
    if (ivx_data::ivx_allocate_htrn(cf, fp.hLineList[0].nhtrn[2]) != 0) return {};
    if (q_file::q_read(cf, fp, path, log_file::shown) != 0) return {};
    return of_sounding_records(cf);
}

// The review program's dB/dt windows (its skipped type-1 windows left out).
soundings review(const std::string& path) {
    prg::set(prg::id::veltris);
    review_app::reset_all();
    kit::script::dialog(106, {});  // the block's data type confirmed as found
    if (review_app::q_file::q_read(path) != 0) return {};
    return of_review_store(false);
}

const std::vector<std::pair<const char*, std::function<soundings(const std::string&)>>> kAdapters{
    {"front end", front_end}, {"review", review}};

// A data record in its fixed columns "(I2,2F8.0,F12.0)".
std::string rec(int type, double station, double centre, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%2d%8.1f%8.3f%12.2f\n", type, station, centre, value);
    return buf;
}

const std::string kHeader = "Line 10 raw data\ndBz/dt magnitude uV/A\nIIX STN TIME VALUE\n";

struct fixture {
    const char* what;
    std::string text;
    soundings expect;
};

const std::vector<fixture> kFixtures{
    {"two stations", kHeader + rec(2, 100, 0.1, 25) + rec(2, 100, 0.2, 12) + rec(2, 200, 0.1, 30) + "9999.0\n",
     {{100, {{0.1f, 25}, {0.2f, 12}}}, {200, {{0.1f, 30}}}}},
    // A station such as 19999.0 is data, not the end line.
    {"station 19999", kHeader + rec(2, 19999, 0.1, 5) + rec(2, 19999, 0.2, 4) + "9999.0\n",
     {{19999, {{0.1f, 5}, {0.2f, 4}}}}},
    {"an unreadable record is left out", kHeader + rec(2, 100, 0.1, 25) + " 2  1x0.0   0.200       12.00\n" +
                                             rec(2, 100, 0.3, 6) + "9999.0\n",
     {{100, {{0.1f, 25}, {0.3f, 6}}}}},
    {"CR LF and no end line", "dBz/dt\r\nIIX\r\n 2   300.0   0.100       40.00\r\n",
     {{300, {{0.1f, 40}}}}},
    {"a skipped window keeps its sounding", kHeader + rec(2, 100, 0.1, 25) + rec(1, 100, 0.2, 99) +
                                                 rec(2, 100, 0.3, 6) + "9999.0\n",
     {{100, {{0.1f, 25}, {0.3f, 6}}}}},
};

class QAdapters : public program_test::ProgramTest {
protected:
    void SetUp() override { enter(prg::id::test, "q_adapters"); }
    void TearDown() override { leave(); }
};

TEST_F(QAdapters, BothProgramsFindTheSameSoundings) {
    for (const fixture& f : kFixtures) {
        const std::string file = write("line.q", f.text);
        for (const auto& [name, read] : kAdapters) {
            kit::script::reset();
            expect_same(read(file), f.expect, std::string(f.what) + " through the " + name);
        }
    }
}

TEST_F(QAdapters, AHeaderWithoutItsColumnLineGivesNoSoundings) {
    for (const char* text : {"dBz/dt\n 2   100.0   0.100       25.00\n", "dBz/dt\n9999.0\nIIX\n", ""}) {
        const std::string file = write("none.q", text);
        for (const auto& [name, read] : kAdapters) {
            kit::script::reset();
            EXPECT_TRUE(read(file).empty()) << '"' << text << "\" through the " << name;
        }
    }
}

}  // namespace
