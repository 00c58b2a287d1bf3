// The control file Kaspero shares with Braxenol and Mirso, through the whole
// programs: the survey dialog takes and shows every value within the ranges
// the file keeps, and refuses by name what the file would not keep; a
// cancelled Auto Skip writes nothing, every rewrite keeps the digits of the
// waveform, a text longer than the file keeps is named when read or typed,
// and a namelist block that cannot be read is named with its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <type_traits>
#include <variant>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "common/prg.h"
#include "front_end/kaspero.h"
#include "inversion_files/ivx_keys.h"
#include "kit/kit.h"
#include "tests/programs/in_process_run.h"
#include "tests/programs/program_files.h"
#include "tests/support/front_end/reset_all.h"

namespace fs = std::filesystem;

namespace {

using program_files::read;

// Reading a control file clears the log area, which drops a menu command
// given meanwhile; a key press is taken instead.
constexpr const char* kAfterRead = "key x\n";

class KasperoControlFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "kaspero_control.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
        example_ = read(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.ivx");
    }
    void TearDown() override {
        kit::script::reset();
        std::error_code ec;
        fs::permissions(ivx(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    // Kaspero in this process on the headless kit, on the control file
    // written with text; its exit status.
    int kaspero(const std::string& text, const std::string& script) {
        std::ofstream(ivx(), std::ios::binary | std::ios::trunc) << text;
        prg::set(prg::id::kaspero);
        log_file::reset();
        front_end::reset_all();
        return program_files::run_in_process([] { front_end::kaspero(); }, dir_, {ivx()}, script);
    }
    static std::vector<kit::script::record> boxes(const std::string& sTitle) {
        std::vector<kit::script::record> out;
        for (const auto& r : kit::script::records_of("box"))
            if (r.title == sTitle) out.push_back(r);
        return out;
    }
    // The example with one text replaced.
    std::string with(const std::string& from, const std::string& to) const {
        std::string text = example_;
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    }
    std::string ivx() const { return (dir_ / "line10_inloop.ivx").string(); }

    fs::path dir_;
    std::string example_;
};

// A value within the range the file keeps is shown and written back as it
// is, without a word; a value typed that the file would not keep is
// refused by name, the file staying as it was.
TEST_F(KasperoControlFile, TheSurveyDialogKeepsWhatTheFileKeepsAndRefusesTheRest) {
    const std::string text = with("StnScale=1\n", "StnScale=950000\n");
    kaspero(text, std::string(kAfterRead) + "menu 40006\ndialog 108 exit 1090\nidle\nmenu 40005\n");
    EXPECT_TRUE(boxes("WARNING").empty()) << boxes("WARNING")[0].text;
    EXPECT_NE(read(ivx()).find(",StnScale=950000\n"), std::string::npos) << read(ivx()).substr(0, 900);

    const struct {
        const char* fields;
        const char* said;
    } refused[] = {
        {"1104=1e12", "Line Number (LineNumber): \"1e12\" is out of range, -9.9e+08 to 9.9e+09"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.fields);
        kaspero(example_, std::string(kAfterRead) + "menu 40006\ndialog 108 exit 1090 " + c.fields +
                              "\nbox ok\ndialog 108 exit 1084\nidle\nmenu 40005\n");
        const auto errors = boxes("ERROR");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text.find(c.said), std::string::npos) << errors[0].text;
        EXPECT_TRUE(read(ivx()) == example_);
    }
}

// A waveform sampled finer than 10 ns, as a transmitter logs it.
constexpr const char* kFineWaveform = "NTxWF=4, TxWFT0=10.02\nTxWFT=0,0.000125,10,10.02\nTxWFI=0,1,0.999995,0\n";

// Cancel, Escape and the frame's close in "Verify Auto Skip parameters"
// leave the control file byte for byte, with no first version beside it,
// and say that nothing was written.
TEST_F(KasperoControlFile, ACancelledAutoSkipWritesNothingAndSaysSo) {
    const std::string text =
        with("NTxWF=4, TxWFT0=10.02\nTxWFT=0,0.04,10,10.02\nTxWFI=0,1,1,0\n", kFineWaveform);
    for (const char* exit : {"1084", "close"}) {
        SCOPED_TRACE(exit);
        fs::remove(dir_ / "kaspero.log");
        kaspero(text, std::string(kAfterRead) + "menu 40007\ndialog 104 exit " + exit + " 1085=3\nidle\nmenu 40005\n");
        EXPECT_TRUE(read(ivx()) == text);
        EXPECT_FALSE(fs::exists(dir_ / "line10_inloop.$.ivx"));
        const std::string log = read(dir_ / "kaspero.log");
        EXPECT_NE(log.find("Auto Skip cancelled: nothing written."), std::string::npos) << log;
        EXPECT_EQ(log.find("Auto Skip flags written"), std::string::npos) << log;
    }
}

// A rewrite by Kaspero (Auto Skip, the survey dialog) or by Braxenol keeps
// every digit of the waveform's times and currents.
TEST_F(KasperoControlFile, EveryRewriteKeepsTheDigitsOfTheWaveform) {
    const std::string text =
        with("NTxWF=4, TxWFT0=10.02\nTxWFT=0,0.04,10,10.02\nTxWFI=0,1,1,0\n", kFineWaveform);
    const struct {
        const char* what;
        std::string script;  // empty: Braxenol
    } rewrites[] = {
        {"Auto Skip", std::string(kAfterRead) + "menu 40007\ndialog 104 exit 1090\nidle\nmenu 40005\n"},
        {"the survey dialog", std::string(kAfterRead) + "menu 40006\ndialog 108 exit 1090\nidle\nmenu 40005\n"},
        {"Braxenol", ""},
    };
    for (const auto& r : rewrites) {
        SCOPED_TRACE(r.what);
        if (r.script.empty()) {
            std::ofstream(ivx(), std::ios::binary | std::ios::trunc) << text;
            ASSERT_EQ(program_files::run_in("braxenol", {ivx()}, dir_), 0);
        } else {
            kaspero(text, r.script);
        }
        const std::string now = read(ivx());
        EXPECT_NE(now, text);
        EXPECT_NE(now.find(kFineWaveform), std::string::npos) << now.substr(0, 900);
    }
}

// A line name longer than the file keeps is named in the box of the file's
// reading, and a rewrite (Auto Skip) keeps the file as it was beside it; one
// typed in the survey dialog is refused by name, nothing written.
TEST_F(KasperoControlFile, ALongLineNameIsNamedAndTheFileKept) {
    const std::string text = with("LineName=\"10\"", "LineName=\"L10-North-Extension\"");
    kaspero(text, std::string(kAfterRead) + "menu 40007\ndialog 104 exit 1090\nidle\nmenu 40005\n");
    const auto warnings = boxes("WARNING");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text.rfind("1 problem reading " + ivx() + ":", 0), 0u) << warnings[0].text;
    EXPECT_NE(warnings[0].text.find("LineName holds 19 characters; the file keeps its first 16: \"L10-North-Extens\""),
              std::string::npos)
        << warnings[0].text;
    EXPECT_TRUE(read(dir_ / "line10_inloop.$.ivx") == text);
    EXPECT_NE(read(ivx()).find("\nLineName=\"L10-North-Extens\"\n"), std::string::npos);

    kaspero(example_, std::string(kAfterRead) +
                          "menu 40006\ndialog 108 exit 1090 1072=L10-North-Extension\nbox ok\ndialog 108 exit 1084\nidle\nmenu 40005\n");
    const auto errors = boxes("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("Line Name (LineName): \"L10-North-Extension\" holds 19 characters, more than the 16 "
                                  "the file keeps"),
              std::string::npos)
        << errors[0].text;
    EXPECT_TRUE(read(ivx()) == example_);
}

// A value of every number key with more digits than the key's format shows
// (as another program or a hand may write them: a 0.1234567 m offset, a
// centre east of 5000.123456789, an azimuth of 90.25 degrees, a waveform
// time of 0.0001234567 ms), given as the file holds it.
struct held_value {
    const char* key;
    const char* values;  // a list: the values of its elements
};
const held_value kHeldValues[] = {
    {"LineNumber", "10.12345"},
    {"LineAzimuth", "90.25"},
    {"StnScale", "1.234567"},
    {"XTxLength", "100.1234"},
    {"YTxLength", "100.4321"},
    {"TxAzimuth", "90.25"},
    {"TxFreq", "25.12345"},
    {"TxRamp", "20.12345"},
    {"TxWFT0", "10.02"},
    {"TxWFT", "0,0.0001234567,10,10.02"},
    {"TxWFI", "0,1,0.9999995,0"},
    {"TxStn", "300.123456789"},
    {"XTxCenter", "5000.123456789"},
    {"YTxCenter", "10000.987654321"},
    {"XRxOffset", "0.1234567"},
    {"YRxOffset", "0.7654321"},
    {"RxArea", "100.1234"},
    {"dpWeight", "1.234567"},
    {"dxWeight", "2.345678"},
    {"dzWeight", "3.456789"},
    {"dzzWeight", "4.567891"},
    {"ErrorFloor", "1.234567"},
    {"DataCutoff", "100.1234"},
    {"Res0Layer", "58.21347,7.912345,31.71234"},
    {"Res0Error", "1000.125,1000.25,1000.5"},
    {"Thk0Layer", "101.5432,52.31234"},
    {"Thk0Error", "1000.125,1000.25"},
};

// The values a control file's namelist gives a key ("Key=1,2,3"), as texts.
std::vector<std::string> values_in(const std::string& text, const std::string& key) {
    const std::string block = text.substr(0, text.find("\n/\n"));
    for (std::size_t at = 0; (at = block.find(key + "=", at)) != std::string::npos; at += key.size()) {
        if (at > 0 && block[at - 1] != '\n' && block[at - 1] != ',' && block[at - 1] != ' ') continue;
        std::vector<std::string> out;
        std::string item;
        for (std::size_t i = at + key.size() + 1; i <= block.size(); ++i) {
            const char c = i < block.size() ? block[i] : '\n';
            if (c == ',' || c == '\n') {
                if (item.find('=') != std::string::npos) break;
                out.push_back(item);
                item.clear();
                if (c == '\n') break;
            } else if (c != ' ') {
                item += c;
            }
        }
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }
    return {};
}

// Every rewrite of a control file (Braxenol's, Kaspero's Save, Auto Skip,
// the review's skip edits and the survey dialog left as shown) keeps the
// digits each value holds, for every number key of the file; a file whose
// values fit the formats is written back with the same namelist.
TEST_F(KasperoControlFile, EveryRewriteKeepsTheDigitsOfEveryValue) {
    // Every number key of the file that is not a whole number is in the table.
    std::set<std::string> covered;
    for (const auto& h : kHeldValues) covered.insert(h.key);
    for (const auto& k : ivx_data::keys::all()) {
        const bool real = std::visit(
            [](auto p) {
                using T = std::remove_cvref_t<decltype(std::declval<ivx_data::control_file&>().*p)>;
                if constexpr (requires { typename T::value_type; })
                    return std::is_floating_point_v<typename T::value_type>;
                else
                    return std::is_floating_point_v<T>;
            },
            k.where);
        if (real && k.written != ivx_data::keys::form::none) {
            EXPECT_TRUE(covered.count(std::string(k.sName))) << k.sName << " has no value of more digits here";
        }
    }
    std::string sHeld = "NTxWF=4\n";
    for (const auto& h : kHeldValues) sHeld += std::string(h.key) + "=" + h.values + "\n";
    const auto from = example_.find("LineNumber=0\n"), to = example_.find("NumStn=");
    ASSERT_NE(from, std::string::npos);
    const std::string held = example_.substr(0, from) + sHeld + example_.substr(to);
    // The example as its rewrites write it: with the line azimuth its
    // stations give.
    const std::string fits = with("LineNumber=0\n", "LineNumber=0\nLineAzimuth=90\n");

    const std::string kSkipBox = "mouse 1 1.0 1.0\nrelease 1 11.4 17.4\n";
    const struct {
        const char* what;
        std::string script;  // empty: Braxenol
        const char* written;
    } rewrites[] = {
        {"Braxenol", "", "line10_inloop.ivx"},
        {"Save", std::string(kAfterRead) + "menu 40008\nfile saved.ivx\nidle\nmenu 40005\n", "saved.ivx"},
        {"Auto Skip", std::string(kAfterRead) + "menu 40007\ndialog 104 exit 1090\nidle\nmenu 40005\n",
         "line10_inloop.ivx"},
        {"the review's skip edits",
         std::string(kAfterRead) + "menu 40004\nidle\n" + kSkipBox + "button 1068 102\nidle\nmenu 40005\n",
         "line10_inloop.ivx"},
        {"the survey dialog", std::string(kAfterRead) + "menu 40006\ndialog 108 exit 1090\nidle\nmenu 40005\n",
         "line10_inloop.ivx"},
    };
    // The namelist but the line of its writing.
    const auto namelist = [](const std::string& text) {
        const auto start = text.find("&KASPERO");
        return text.substr(start, text.find("\n/\n") - start);
    };
    for (const auto& r : rewrites) {
        for (const bool bHeld : {true, false}) {
            SCOPED_TRACE(std::string(r.what) + (bHeld ? ", values of more digits" : ", values that fit"));
            const std::string& text = bHeld ? held : fits;
            for (const char* f : {"saved.ivx", "saved.m1d", "line10_inloop.$.ivx", "line10_inloop.m1d"})
                fs::remove(dir_ / f);
            if (r.script.empty()) {
                std::ofstream(ivx(), std::ios::binary | std::ios::trunc) << text;
                ASSERT_EQ(program_files::run_in("braxenol", {ivx()}, dir_), 0);
            } else {
                kaspero(text, r.script);
            }
            const std::string now = read(dir_ / r.written);
            ASSERT_NE(now.find("\n/\n"), std::string::npos) << r.written;
            EXPECT_NE(now.substr(0, now.find('\n')), text.substr(0, text.find('\n')));
            EXPECT_FALSE(fs::exists(dir_ / "line10_inloop.$.ivx"));
            if (!bHeld) {
                EXPECT_EQ(namelist(now), namelist(text));
                continue;
            }
            for (const auto& h : kHeldValues) {
                const auto& k = *std::find_if(ivx_data::keys::all().begin(), ivx_data::keys::all().end(),
                                              [&](const auto& k) { return k.sName == h.key; });
                const bool bDouble = std::holds_alternative<double ivx_data::control_file::*>(k.where);
                const auto given = values_in(text, h.key), written = values_in(now, h.key);
                ASSERT_EQ(written.size(), given.size()) << h.key << " in\n" << namelist(now);
                for (std::size_t i = 0; i < given.size(); ++i) {
                    if (bDouble)
                        EXPECT_EQ(std::strtod(written[i].c_str(), nullptr), std::strtod(given[i].c_str(), nullptr))
                            << h.key << "=" << written[i];
                    else
                        EXPECT_EQ(std::strtof(written[i].c_str(), nullptr), std::strtof(given[i].c_str(), nullptr))
                            << h.key << "=" << written[i];
                }
            }
        }
    }
}

// A line name longer than a survey record keeps, in the data file or in
// the survey information beside it, is named in &New's box of that file,
// and the control file written holds the first 16 characters.
TEST_F(KasperoControlFile, ALongLineNameInTheDataIsNamedByNew) {
    const fs::path examples = fs::path(TEM_SOURCE_DIR) / "examples";
    const std::string sLong = "L10-North-Extension";
    const struct {
        const char* where;  // the file that holds the long name; the other holds none
        const char* other;
    } cases[] = {{".mde", ".avg"}, {".avg", ".mde"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        for (const char* ext : {".avg", ".mde", ".stn"}) {
            std::string text = read(examples / (std::string("line10_inloop") + ext));
            const auto at = text.find("Line.Name = \"10\"");
            if (at != std::string::npos) {
                const auto end = text.find('\n', at);
                if (std::string(ext) == c.where)
                    text.replace(at, end - at, "Line.Name = \"" + sLong + "\"");
                else if (std::string(ext) == c.other)
                    text.erase(text.rfind('\n', at) + 1, end - text.rfind('\n', at));
            }
            std::ofstream(dir_ / (std::string("data") + ext), std::ios::binary | std::ios::trunc) << text;
        }
        fs::remove(dir_ / "data.ivx");
        prg::set(prg::id::kaspero);
        log_file::reset();
        front_end::reset_all();
        program_files::run_in_process([] { front_end::kaspero(); }, dir_, {(dir_ / "data.avg").string()},
                                      "dialog 101 exit 1090\ndialog 108 exit 1090\nidle\nmenu 40005\n");
        const std::string sFile = (dir_ / (std::string("data") + c.where)).string();
        std::string said;
        for (const auto& b : boxes("WARNING"))
            if (b.text.find(sFile) != std::string::npos) said += b.text;
        EXPECT_NE(said.find("Line.Name on line 4 holds 19 characters; Kaspero keeps its first 16: \"L10-North-Extens\""),
                  std::string::npos)
            << said;
        EXPECT_NE(read(dir_ / "data.ivx").find("\nLineName=\"L10-North-Extens\"\n"), std::string::npos)
            << read(dir_ / "data.ivx").substr(0, 600);
    }
}

// &New's survey dialog with a value edited, and the program's close box:
// Yes writes the new control file with the edit before the run ends, No
// ends it with nothing written, and neither asks to retry the build.
TEST_F(KasperoControlFile, TheCloseBoxInNewsSurveyDialogWritesTheFileOnYes) {
    const fs::path examples = fs::path(TEM_SOURCE_DIR) / "examples";
    for (const char* ext : {".avg", ".mde", ".stn"})
        fs::copy_file(examples / (std::string("line10_inloop") + ext), dir_ / (std::string("data") + ext));
    for (const bool bYes : {true, false}) {
        SCOPED_TRACE(bYes ? "Yes" : "No");
        fs::remove(dir_ / "data.ivx");
        prg::set(prg::id::kaspero);
        log_file::reset();
        front_end::reset_all();
        const int status = program_files::run_in_process(
            [] { front_end::kaspero(); }, dir_, {(dir_ / "data.avg").string()},
            std::string("dialog 101 exit 1090\nset 108 1037=5\nclose\n") + (bYes ? "box yes\n" : "box no\n"));
        const auto asked = boxes(" ");
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, "Should the edited survey configuration be saved?");
        EXPECT_EQ(fs::exists(dir_ / "data.ivx"), bYes);
        // The run ends: no box asks to retry the build.
        EXPECT_TRUE(boxes("ERROR").empty()) << boxes("ERROR")[0].text;
        if (bYes) {
            EXPECT_EQ(status, 0);
            EXPECT_NE(read(dir_ / "data.ivx").find("\nErrorFloor=5,"), std::string::npos);
        }
    }
}

// The line of text that holds `part`, counted from 1.
int line_of(const std::string& text, const std::string& part) {
    const auto at = text.find(part);
    return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// Braxenol and Mirso given a control file whose namelist block they cannot
// read: the box names the file and the line, and the run ends with a status
// other than 0.
TEST_F(KasperoControlFile, ANamelistBlockThatCannotBeReadIsNamedWithItsFileAndLine) {
    const std::string bogus = with("NTxTurn=1\n", "NTxTurn=1\nBogus=1\n");
    const std::string unclosed = example_.substr(0, example_.find("\n/\n") + 1);
    const struct {
        const char* what;
        std::string text;
        std::string said;
    } cases[] = {
        {"an item that is no setting", bogus, "Line " + std::to_string(line_of(bogus, "Bogus=1")) + " of " + ivx() + "."},
        {"a group not closed", unclosed,
         "Line " + std::to_string(line_of(unclosed, "NumStn=")) + " is the end of " + ivx() +
             ": the &KASPERO group is not closed by \"/\"."},
    };
    for (const char* program : {"braxenol", "mirso"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program) + ", " + c.what);
            std::ofstream(ivx(), std::ios::binary | std::ios::trunc) << c.text;
            fs::remove(dir_ / "rec.txt");
            const int rc = program_files::run_scripted({(fs::path(TEM_BINARY_DIR) / "programs" / program).string(), ivx()}, "",
                                                       dir_, dir_ / "run.kit", dir_ / "rec.txt");
            EXPECT_NE(rc, 0);
            const std::string rec = read(dir_ / "rec.txt");
            EXPECT_NE(rec.find("namelist block"), std::string::npos) << rec;
            EXPECT_NE(rec.find(c.said), std::string::npos) << rec;
        }
    }
}

}  // namespace
