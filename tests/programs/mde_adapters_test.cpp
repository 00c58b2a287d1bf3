// One table of survey information files through every program's use of the
// one .mde reader: the front end, the review program and the section program
// (which hands the survey records it does not take to the metadata) must
// leave the same metadata.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../program_fixture.h"
#include "data_files/mde_file.h"
#include "kit/kit.h"
#include "metadata/mdp_data.h"
#include "metadata/tmp_data.h"
#include "review_app/mde_file.h"
#include "sections/mde_file.h"
#include "sections/reset_all.h"
#include "sections/store.h"

namespace {

struct adapter {
    const char* name;
    prg::id program;
    std::function<int32_t(std::string&)> read;
};

const std::vector<adapter> kAdapters{
    {"front end", prg::id::kaspero, [](std::string& p) {
         ivx_data::control_file cf;
         tmp_data::first_pass fp;
         return mde_file::mde_read(cf, fp, p, log_file::shown);
     }},
    {"review", prg::id::veltris, [](std::string& p) { return review_app::mde_file::mde_read(p); }},
    {"sections", prg::id::pantero, [](std::string& p) {
         sections::store S;
         return sections::mde_file::mde_read(S, p);
     }},
};

struct fixture {
    const char* what;
    const char* text;
    std::string job;
    int32_t zone;  // 0: none given
};

const std::vector<fixture> kFixtures{
    {"plain records", "$ Job.Name = Survey A\n$ Gps.UTMZone = 13\n", "Survey A", 13},
    {"records among free text", "Survey of 2024\n$ Job.Name = Survey B\nnotes: none\n$Gps.UTMZone=14\n", "Survey B",
     14},
    // A record indented by blanks or a tab is still a record.
    {"indented records", "   $ Job.Name = Indented\n\t$ Gps.UTMZone = 12\n", "Indented", 12},
    {"CR LF and a byte-order mark", "\xEF\xBB\xBF$ Job.Name = Windows\r\n$ Gps.UTMZone = 11\r\n", "Windows", 11},
    {"comments are not records", "! $ Job.Name = Not this\n/ $ Gps.UTMZone = 9\n$ Job.Name = This\n", "This", 0},
    {"another program's records", "$ OTHERPROG: Job.Name = No\n$ Job.Name = Yes\n", "Yes", 0},
    {"a later record wins", "$ Job.Name = First\n$ Gps.UTMZone = 10\n$ Job.Name = Second\n$ Gps.UTMZone = 15\n",
     "Second", 15},
    {"a line too short to be one", "$\n$ Job.Name = Short\n", "Short", 0},
};

class MdeAdapters : public program_test::ProgramTest {
protected:
    void SetUp() override {
        enter(prg::id::test, "mde_adapters");
    }
    void TearDown() override { leave(); }
};

TEST_F(MdeAdapters, EveryProgramLeavesTheSameMetadata) {
    for (const fixture& f : kFixtures) {
        write("line.mde", f.text);
        for (const adapter& a : kAdapters) {
            prg::set(a.program);
            kit::script::reset();
            sections::store S;
            EXPECT_EQ(sections::reset_all(S), 0);
            int32_t e = 0;
            mdp_data::mdp_initialize(e);
            std::string path = this->path("line.mde");
            EXPECT_EQ(a.read(path), 0) << f.what << " through the " << a.name;
            EXPECT_EQ(mdp_data::MdJob.sName, f.job) << f.what << " through the " << a.name;
            EXPECT_EQ(mdp_data::MdGps.lUTMZone >= 1 ? mdp_data::MdGps.iUTMZone : 0, f.zone)
                << f.what << " through the " << a.name;
        }
    }
}

}  // namespace
