// The selector's answer split into paths, the command line's file list and
// the proposed output names.
#include "kit/kit.h"
#include "slicing/lumdra.h"
#include "slicing_fixture.h"

namespace slicing_test {
namespace {

using namespace slicing;

class FileList : public SlicingTest {};

TEST_F(FileList, SelectorAnswers) {
    using namespace std::string_literals;
    const struct {
        std::string answer;
        std::vector<std::string> paths;
    } cases[] = {
        {"/data/line5.m1d", {"/data/line5.m1d"}},
        {"/data\0a.m1d\0b.ipm\0c.csv"s, {"/data/a.m1d", "/data/b.ipm", "/data/c.csv"}},
        {"/data/\0 a.m1d\0b.mod"s, {"/data/a.m1d", "/data/b.mod"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        int32_t n = -1;
        std::vector<std::string> list;
        filelist_parse(c.answer, MFileList, n, list);
        ASSERT_EQ(n, static_cast<int32_t>(c.paths.size())) << c.answer;
        for (std::size_t i = 0; i < c.paths.size(); ++i) EXPECT_EQ(list[i], c.paths[i]);
    }
    std::string many = "/d";
    for (int i = 0; i < 65; ++i) many += std::string(1, '\0') + "f" + std::to_string(i) + ".m1d";
    int32_t n = -1;
    std::vector<std::string> list;
    filelist_parse(many, MFileList, n, list);
    EXPECT_EQ(n, 0);
}

TEST_F(FileList, CommandLineArguments) {
    write("line1.m1d", "x");
    write("line2.ipm", "x");
    kit::script::set_arguments({"line1", "MODE=X", "line2.ipm", "absent.m1d"});
    int32_t n = 0;
    std::vector<std::string> list;
    filelist_get(".m1d", MFileList, n, list);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list[0], "line1.m1d");
    EXPECT_EQ(list[1], "line2.ipm");
    EXPECT_TRUE(kit::script::records_of("file").empty());
}

TEST_F(FileList, CancelledSelectorEndsTheProgram) {
    kit::script::set_arguments({"MODE=X"});
    kit::script::file_cancel();
    int32_t n = 0;
    std::vector<std::string> list;
    EXPECT_THROW(filelist_get(".m1d", MFileList, n, list), run_ended);
}

TEST_F(FileList, ProposedNames) {
    const struct {
        const char* input;
        const char* suffix;
        const char* name;
    } cases[] = {{"/survey/line5.m1d", "_d100.csv", "/survey/line5_d100.csv"},
                 {"/survey/line5.m1d", "_z-250.csv", "/survey/line5_z-250.csv"},
                 {"/survey/line5.m1d", "_3Dd25.csv", "/survey/line5_3Dd25.csv"},
                 {"/survey/line5", "_d13.csv", "/survey/line5_d13.csv"}};
    for (const auto& c : cases) EXPECT_EQ(proposed_csv_name(c.input, c.suffix), c.name);
}

}  // namespace
}  // namespace slicing_test
