#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"
#include "screen/get_file.h"
#include "tests/common/common_test_support.h"

class GetFile : public common_test::CommonTest {};

TEST_F(GetFile, ArgumentNamesTheFile) {
    prg::set(prg::id::kaspero);
    common_test::ScratchDir dir;
    common_test::touch(dir.path() / "line3.ivx");
    common_test::touch(dir.path() / "run.2" / "line3.ivx");
    common_test::touch(dir.path() / "Survey.AVG");
    struct Case { std::string arg, want; };
    const Case cases[] = {
        {"line3", "line3.ivx"},              // default extension added
        {"line3.ivx", "line3.ivx"},
        {"LINE3", "line3.ivx"},              // found case-blind
        {"run.2/line3", "run.2/line3.ivx"},  // a dot in a folder name is no extension
        {"survey.avg", "Survey.AVG"},
    };
    for (const auto& c : cases) {
        kit::script::set_arguments({c.arg});
        std::string name = "stale";
        EXPECT_TRUE(get_file(name, ".ivx", log_file::shown));
        EXPECT_EQ(name, c.want) << c.arg;
    }
    EXPECT_TRUE(kit::script::records_of("file").empty());
}

TEST_F(GetFile, SelectorWhenTheArgumentIsMissingOrNamesNothing) {
    prg::set(prg::id::kaspero);
    common_test::ScratchDir dir;
    common_test::touch(dir.path() / "picked.avg");

    kit::script::set_arguments({"line3"});  // line3.ivx does not exist: dropped silently
    kit::script::file(dir.file("picked.avg"));
    std::string name;
    EXPECT_TRUE(get_file(name, ".ivx", log_file::shown));
    EXPECT_EQ(name, dir.file("picked.avg"));
    auto files = kit::script::records_of("file");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].title, "Select KASPERO *.ivx or TEM data file");
    EXPECT_EQ(files[0].text, "KASPERO *.ivx or TEM data files|*.ivx;*.avg;*.q;*.tem;*.amr;*.dat|");
    EXPECT_EQ(files[0].flags, 10);
    EXPECT_TRUE(files[0].values.empty() || files[0].values[0].second == dir.file("picked.avg"));

    // Braxenol without arguments: the selector at once; Cancel gives false,
    // on which the program ends.
    prg::set(prg::id::braxenol);
    kit::script::set_arguments({});
    kit::script::file_cancel();
    EXPECT_FALSE(get_file(name, ".ivx", log_file::shown));
    EXPECT_EQ(name, "");
    files = kit::script::records_of("file");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].title, "Select KASPERO *.ivx file");
    EXPECT_EQ(files[1].text, "KASPERO *.ivx file|*.ivx|");
    // ... and says so: the run did nothing because nothing was chosen.
    const auto boxes = kit::script::records_of("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No input file was chosen: BRAXENOL ends without doing anything.");
    EXPECT_EQ(boxes[0].flags, kit::box_ok);

    // Nothing scripted: a headless selector cancels.
    EXPECT_FALSE(get_file(name, ".ivx", log_file::shown));
}
