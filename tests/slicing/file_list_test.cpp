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

// A name without an extension gets ".m1d", also in a folder whose name
// holds a dot (it used to be taken as the extension, and the file not found).
TEST_F(FileList, CommandLineArguments) {
    write("line1.m1d", "x");
    write("line2.ipm", "x");
    fs::create_directory(dir_ / "survey.2024");
    write("survey.2024/line3.m1d", "x");
    kit::script::set_arguments({"line1", "MODE=X", "line2.ipm", "absent.m1d", "./line1", "survey.2024/line3"});
    int32_t n = 0;
    std::vector<std::string> list;
    ASSERT_TRUE(filelist_get(".m1d", MFileList, true, n, list));
    ASSERT_EQ(n, 4);
    EXPECT_EQ(list[0], "line1.m1d");
    EXPECT_EQ(list[1], "line2.ipm");
    EXPECT_EQ(list[2], "./line1.m1d");
    EXPECT_EQ(list[3], "survey.2024/line3.m1d");
    EXPECT_TRUE(kit::script::records_of("file").empty());
}

// Cancel, an empty answer or too many files leave the list as it was; a
// later Open does not look at the command line.
TEST_F(FileList, ACancelledSelectorKeepsTheList) {
    write("line1.m1d", "x");
    kit::script::set_arguments({"line1"});
    int32_t n = 1;
    std::vector<std::string> list{"kept.m1d"};
    std::string many = dir_.string();
    for (int i = 0; i < 65; ++i) many += std::string(1, '\0') + "f" + std::to_string(i) + ".m1d";
    kit::script::file_cancel();
    kit::script::file(many);
    kit::script::file(path("line1.m1d"));
    EXPECT_FALSE(filelist_get(".m1d", MFileList, false, n, list));
    EXPECT_FALSE(filelist_get(".m1d", MFileList, false, n, list));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(list, std::vector<std::string>{"kept.m1d"});
    ASSERT_TRUE(filelist_get(".m1d", MFileList, false, n, list));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(list[0], path("line1.m1d"));
    EXPECT_EQ(kit::script::records_of("file").size(), 3u);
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
