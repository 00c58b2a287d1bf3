// Files that other programs and instruments write, opened by each program
// that rewrites them and saved with nothing changed (or put through the
// command that rewrites them): each row a program, the kind of file and
// what the file carries that the program does not make itself (columns,
// records and keys it does not know, comments, text after the end, texts
// longer than it keeps, values with more digits than its formats). The
// rewrite either gives the file back (the lines the program stamps aside),
// keeps what the file carried, or keeps the first version beside it and
// the run says what did not come through; a file the program cannot read
// is refused by name and left as it was.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

// Rows whose fault is mended on another branch, or reported to the owner of
// the code at fault: skipped, each with its reason, until that mend is in.
const std::map<std::string, std::string> kMendedElsewhere{
};

// ---- the fixtures ----

std::string example(const std::string& name) { return program_files::read(fs::path(TEM_SOURCE_DIR) / "examples" / name); }

// The text with each edit made; an edit whose text is not there fails the
// row that asked for it.
std::string edited(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
    for (const auto& [from, to] : edits) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << "no " << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

// The text with every `from` replaced.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
    return text;
}

// Every data line of a table gets one more field.
std::string with_column(const std::string& text, const std::string& label_line_start, const std::string& label,
                        const std::string& value) {
    std::string out;
    std::istringstream in(text);
    bool table = false;
    for (std::string l; std::getline(in, l);) {
        if (l.rfind(label_line_start, 0) == 0) {
            table = true;
            l += "," + label;
        } else if (table && !l.empty() && (std::isdigit(static_cast<unsigned char>(l[0])) || l[0] == ' ')) {
            if (l.find_first_not_of(' ') != std::string::npos) l += "," + value;
        }
        out += l + "\n";
    }
    return out;
}

const std::string kLong = "Survey of the northern extension for the exploration company, interpreted by the "
                          "geophysics group of the contractor in the winter season";  // 136 characters

// ---- the rows ----

enum class outcome {
    same,     // the file as it was, the lines the program stamps aside
    kept,     // the rewrite holds each of `held` and none of `lost`
    named,    // the first version is kept as it was, and the run says `said`
    refused,  // the file is left as it was, and the run says `said`
};

// The engine's rewrite of a control file of one sounding and its models:
// what Kaspero, Mirso and Pantero are given.
struct engine_files {
    std::string ivx, m1d;
};

using files = std::vector<std::pair<std::string, std::string>>;  // name, text

struct row {
    std::string program, kind, carries;
    std::function<files(const engine_files&)> make;  // what is written into the row's folder
    std::string file;                                // the file the run may rewrite
    std::vector<std::string> args;
    std::string script;  // "{dir}" stands for the row's folder
    outcome expect = outcome::same;
    std::vector<std::string> held = {}, lost = {};  // regular expressions
    std::string said = {};
    std::string name() const { return program + " " + kind + ": " + carries; }
};

// The lines a rewrite stamps: its origin and date, and the program's version.
// Rewrites that set skip marks are compared with the marks taken away.
std::string unstamped(const std::string& text, bool skips) {
    std::string out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (l.find("Date:") != std::string::npos || l.rfind("ProgramVersion=", 0) == 0) continue;
        if (skips && !l.empty() && std::isdigit(static_cast<unsigned char>(l[0]))) {
            auto f = program_files::split(l);
            if (f.size() > 9 && !f[9].empty() && std::stod(f[9]) >= 1000.0) {
                f[9] = std::to_string(static_cast<int>(std::stod(f[9]) - 1000.0));
                l.clear();
                for (std::size_t i = 0; i < f.size(); ++i) l += (i ? "," : "") + f[i];
            }
        }
        out += l + "\n";
    }
    return out;
}

const std::string kVeltrisSave = "dialog 103 exit 1009\nidle\nmenu 40009\n"
                                 "dialog 104 1059=1 1103=0 1061=0 1050=0 exit 1009\nbox yes\nidle\nmenu 40011\n";
// A box of skips dragged over the first sounding's data, then Exit Review.
const std::string kKasperoReview = "key x\nmenu 40004\nidle\nmouse 1 1.0 1.6\nrelease 1 11.4 17.4\nbutton 1068 102\n"
                                   "idle\nmenu 40005\n";
const std::string kKasperoSave = "key x\nmenu 40008\nfile \"{dir}/l.ivx\"\nidle\nmenu 40005\n";
// The layer editor taken as it opens, the same box of skips, Exit Review.
const std::string kMirsoSkipSave = "button 1090 111\nidle\nmenu 40004\nidle\nmouse 1 1.0 1.6\nrelease 1 11.4 17.4\n"
                                   "button 1075 102\nidle\nmenu 40005\n";
const std::string kQuolaSave = "menu 40005\nfile \"{dir}/m.in\"\nmenu 40001\nmenu 40007\nidle\nmenu 40003\n";
const std::string kPanteroUpdate = "dialog 101 exit 1053\ndialog 102 exit 1053\nbox yes\nidle\nmenu 40015\n";

// The survey files, made from the bundled line's when the row runs.
struct survey_texts {
    std::string avg = example("line10_inloop.avg"), mde = example("line10_inloop.mde"), stn = example("line10_inloop.stn");
};
std::function<files(const engine_files&)> survey(std::function<void(survey_texts&)> edit) {
    return [edit](const engine_files&) {
        survey_texts t;
        edit(t);
        return files{{"line10_inloop.avg", t.avg}, {"line10_inloop.mde", t.mde}, {"line10_inloop.stn", t.stn}};
    };
}

const std::string kFirst = "$Rx.Cmp=Hz\n";  // the end of the first transient's records

std::vector<row> veltris_rows() {
    const std::vector<std::string> args{"line10_inloop.avg"};
    return {
        {"veltris", ".avg", "a column it does not use",
         survey([](survey_texts& t) { t.avg = with_column(t.avg, "TWin.Index", "dBdt.Raw", "812.5"); }), "line10_inloop.avg", args, kVeltrisSave,
         outcome::kept, {"TWin\\.Index,.*,dBdt\\.Raw\n 1, .*,812\\.5\n"}},
        // Lines longer than 256 characters, of more than 32 fields.
        {"veltris", ".avg", "a long comment and lines of many columns",
         survey([](survey_texts& t) {
             for (int c = 0; c < 30; ++c)
                 t.avg = with_column(t.avg, "TWin.Index", "Stack." + std::to_string(c), std::to_string(1000000 + c) + ".25");
             t.avg = edited(t.avg, {{"$ Survey.Array = INL\n", "$ Survey.Array = INL\n\\ " + std::string(300, '#') + "\n"}});
         }),
         "line10_inloop.avg", args, kVeltrisSave, outcome::kept,
         {"(^|\n)\\\\ #{300}\n", "TWin\\.Index,.*,Stack\\.0,(.*,)?Stack\\.29\n", "\n 1, .*,1000000\\.25,(.*,)?1000029\\.25\n"}},
        {"veltris", ".avg", "another program's record in each transient",
         survey([](survey_texts& t) { t.avg = edited(t.avg, {{kFirst, kFirst + "$ACQ: Stacks = 64\n"}}); }),
         "line10_inloop.avg", args, kVeltrisSave,
         outcome::kept, {"\\$Rx\\.VkrStn=100\n(.*\n)*\\$ACQ: Stacks = 64\nTWin\\.Index"}},
        {"veltris", ".avg", "comment lines",
         survey([](survey_texts& t) {
             t.avg = edited(t.avg, {{"$ Survey.Array = INL\n", "$ Survey.Array = INL\n\\ field crew: windy on day 2\n"},
                                    {kFirst, kFirst + "! operator: coil moved 2 m north\n"}});
         }),
         "line10_inloop.avg", args, kVeltrisSave, outcome::kept,
         {"\\\\ field crew: windy on day 2\n", "\\$Rx\\.VkrStn=100\n(.*\n)*! operator: coil moved 2 m north\nTWin\\.Index"}},
        {"veltris", ".avg", "text after the end", survey([](survey_texts& t) { t.avg += "END OF DATA\n"; }), "line10_inloop.avg", args,
         kVeltrisSave, outcome::named, {}, {}, "The lines named are left out"},
        {"veltris", ".avg", "long texts",
         survey([](survey_texts& t) {
             t.avg = edited(t.avg, {{"$ Line.Name = \"10\"", "$ Line.Name = \"L10-North-Extension\"\n$ Job.Name = \"" + kLong + "\""}});
         }),
         "line10_inloop.avg", args, kVeltrisSave, outcome::named, {}, {}, "Job.Name on line"},
        {"veltris", ".avg", "more digits",
         survey([](survey_texts& t) {
             t.avg = edited(replaced(t.avg, "$Rx.AreaZ=100\n", "$Rx.AreaZ=100.0625\n"),
                            {{"$Tx.Freq=25 hertz\n$Tx.Amp=1 amp\n$Tx.Ramp=20 usec\n",
                              "$Tx.Freq=25.00125 hertz\n$Tx.Amp=1 amp\n$Tx.Ramp=20.00125 usec\n"},
                             {" 1, 1.0000E-2, 8.8278E-3, 1.1328E-2, 7.92000E+03, 2.38E+02,    3.0,1.0",
                              " 1, 1.000012E-2, 8.827812E-3, 1.132812E-2, 7.923456E+03, 2.381234E+02,    3.0125,1.0"}});
         }),
         "line10_inloop.avg", args, kVeltrisSave, outcome::kept,
         {"\\$Tx\\.Freq=25\\.00125 hertz", "\\$Tx\\.Ramp=20\\.00125 usec", "\\$Rx\\.AreaZ=100\\.0625\n",
          " 1, 1\\.000012E-2, 8\\.827812E-3, 1\\.132812E-2, 7\\.923456E\\+03, 2\\.381234E\\+02, +3\\.0125,"},
         {"= ?\\*"}},
        // The survey dialog shows one area per axis; confirmed as shown, it
        // changes no transient's own.
        {"veltris", ".avg", "coil areas that differ from transient to transient",
         survey([](survey_texts& t) {
             t.avg = edited(t.avg, {{"$Rx.VkrStn=200.000\n$Rx.AreaZ=100\n", "$Rx.VkrStn=200.000\n$Rx.AreaZ=400\n"}});
         }),
         "line10_inloop.avg", args, kVeltrisSave, outcome::kept,
         {"\\$Rx\\.VkrStn=100\n([^T].*\n)*\\$Rx\\.AreaZ=100\n", "\\$Rx\\.VkrStn=200\n([^T].*\n)*\\$Rx\\.AreaZ=400\n",
          "\\$Rx\\.VkrStn=300\n([^T].*\n)*\\$Rx\\.AreaZ=100\n"}},
        // Below 0.1 a record's value is written in the exponent form, with
        // the seven digits of its 4-byte value and no eighth.
        {"veltris", ".avg", "more digits below 0.1",
         survey([](survey_texts& t) { t.avg = replaced(t.avg, "$Rx.AreaZ=100\n", "$Rx.AreaZ=0.07654321\n"); }),
         "line10_inloop.avg", args, kVeltrisSave, outcome::kept, {"\\$Rx\\.AreaZ=7\\.654321E-02\n"}, {"7\\.6543212"}},
        {"veltris", ".mde", "comments, other programs' records and keys it does not know",
         survey([](survey_texts& t) {
             t.mde += "\\ crew: day 2, windy\n$ Crew.Shift = 2\n$ACQ: Stacks = 64\n$PANTERO: XScale = 5000\n$ Stn.UnitScale = 2\n"
                      "$ Community = Warburton\n$ Deadline = 2027-03-31\n";
         }),
         "line10_inloop.mde", args, kVeltrisSave, outcome::kept,
         {"\nSurvey information of the synthetic example line 10\\.\n", "\n\\\\ crew: day 2, windy\n", "\n\\$ Crew\\.Shift = 2\n",
          "\n\\$ACQ: Stacks = 64\n", "\n\\$PANTERO: XScale = 5000\n", "\n\\$Rx\\.Area = 100\n", "\n\\$ Stn\\.UnitScale = 2\n",
          "\n\\$ Community = Warburton\n", "\n\\$ Deadline = 2027-03-31\n"}},
        // A record whose value the reading could not take stays as the file
        // has it: no default put in its place is written over it.
        {"veltris", ".mde", "records of values it cannot read",
         survey([](survey_texts& t) { t.mde += "\n$ Stn.Left = W\n$ Line.Number = ten\n$ Stn.Right = 500\n"; }),
         "line10_inloop.mde", args, kVeltrisSave, outcome::kept,
         {"\n\\$ Stn\\.Left = W\n", "\n\\$ Line\\.Number = ten\n", "\n\\$ Stn\\.Right = 500\n"},
         {"Stn\\.Left = 0", "Line\\.Number = 0"}},
        {"veltris", ".mde", "long texts",
         survey([](survey_texts& t) {
             t.mde = edited(t.mde, {{"$Line.Name = \"10\"", "$Line.Name = \"L10-North-Extension\"\n$Job.By = \"" + kLong + "\""}});
         }),
         "line10_inloop.mde", args, kVeltrisSave, outcome::named, {}, {},
         "kept as line10_inloop.$.mde: Job.By held more characters than Veltris keeps"},
        {"veltris", ".mde", "more digits",
         survey([](survey_texts& t) {
             t.mde = edited(t.mde, {{"$Tx.Length = 100,100 m", "$Tx.Length = 100.125,100.125 m\n$Line.Azimuth = 90.25"}});
         }),
         "line10_inloop.mde", args, kVeltrisSave, outcome::kept,
         {"\\$ Tx\\.Length = 100\\.125,100\\.125 m\n", "\\$ Tx\\.Area = 10025\\.02 m\\^2\n", "\\$ Line\\.Azimuth = 90\\.25\n"},
         {"= ?\\*"}},
        {"veltris", ".stn", "a comment, a column it does not use and more digits",
         survey([](survey_texts& t) {
             t.stn = "\\ surveyed by GPS, heights from the DEM\nStation, Easting, Northing, Elevation, Quality\n"
                     "100.0, 5000.125, 10000.0625, 250.03125, A\n200.0, 5100.0, 10000.0, 250.0, B\n"
                     "300.0, 5200.0, 10000.0, 250.0, A\n";
         }),
         "line10_inloop.stn", args, kVeltrisSave, outcome::same},
    };
}

// The first data line of a control file.
std::string first_data_line(const std::string& ivx) {
    const std::size_t at = ivx.find("\n100,", ivx.find("\nStation,")) + 1;
    return ivx.substr(at, ivx.find('\n', at) - at);
}

std::vector<row> control_file_rows() {
    using text_of = std::function<std::string(const std::string& ivx)>;
    struct carried {
        std::string what;
        text_of text;
        outcome expect;
        std::string said = {};
        std::vector<std::string> engine_keeps = {};  // what the engine's rewrite, which fills results in, holds
    };
    const std::vector<carried> kinds{
        // The engine's own file: the rewrite changes what its command changes.
        {"nothing another program wrote", [](const std::string& ivx) { return ivx; }, outcome::same},
        {"a column it does not use", [](const std::string& ivx) { return with_column(ivx, "Station,", "DOI", "85.5"); },
         outcome::named, "1 column not kept: DOI"},
        {"a comment line in the data block",
         [](const std::string& ivx) {
             const std::string l = first_data_line(ivx);
             return edited(ivx, {{"\n" + l, "\n! picked by hand\n" + l}});
         },
         outcome::named, "1 comment line in the data block"},
        {"a comment line in the namelist",
         [](const std::string& ivx) {
             return edited(ivx, {{"LineName=", "! lines of the group written by the office\nLineName="}});
         },
         outcome::named, "! lines of the group written by the office"},
        {"text ahead of the namelist", [](const std::string& ivx) { return "Exported from the survey database\n" + ivx; },
         outcome::named, "1 line ahead of the namelist block"},
        {"a key it does not know",
         [](const std::string& ivx) { return edited(ivx, {{"LineName=", "Operator=\"J. Doe\"\nLineName="}}); },
         outcome::refused, "Operator=\"J. Doe\""},
        {"long texts",
         [](const std::string& ivx) {
             return edited(ivx, {{"LineName=\"10\"", "LineName=\"L10-North-Extension\""},
                                 {"JobName=\"Synthetic example, four-layer earth\"", "JobName=\"" + kLong + "\""}});
         },
         outcome::named, "LineName"},
        {"more digits in the waveform",
         [](const std::string& ivx) {
             // Seven digits at most: the times are 4-byte reals.
             return edited(ivx, {{"NTxWF=4, TxWFT0=10.02\nTxWFT=0,0.04,10,10.02",
                                  "NTxWF=4, TxWFT0=10.02013\nTxWFT=0,0.0401253,10,10.02013"}});
         },
         outcome::same, {}, {"TxWFT0=10\\.02013\n", "TxWFT=0,0\\.0401253,10,10\\.02013\n"}},
        {"more digits in the loop and its settings",
         [](const std::string& ivx) {
             return edited(ivx, {{"XTxLength=100,YTxLength=100", "XTxLength=100.0625,YTxLength=100.0625"},
                                 {"XTxCenter=0,YTxCenter=0", "XTxCenter=512345.25,YTxCenter=7012345.25"},
                                 {"XRxOffset=0,", "XRxOffset=0.25,"},
                                 {"ErrorFloor=1,", "ErrorFloor=1.125,"},
                                 {"LineAzimuth=90", "LineAzimuth=90.25"}});
         },
         outcome::same, {},
         {"XTxLength=100\\.0625,YTxLength=100\\.0625", "XTxCenter=512345\\.25,YTxCenter=7012345\\.25", "XRxOffset=0\\.25,",
          "ErrorFloor=1\\.125,", "LineAzimuth=90\\.25\n"}},
        {"more digits in the prior model below 0.1",
         [](const std::string& ivx) { return edited(ivx, {{"\nNumStn=", "\nRes0Layer=7.654321E-2,30\nRes0Error=500,500\nThk0Layer=80\nThk0Error=500\nNumStn="}}); },
         outcome::same, {}, {"Res0Layer=7\\.654321E-2,30\n"}},
        {"more digits in the data rows",
         [](const std::string& ivx) {
             const std::string l = first_data_line(ivx);
             return edited(ivx, {{l, "100,5000.125,10000.0625,250.125,100,100,1.000012E-2,2.500012E-3,7.923456E+04,3.125" +
                                         l.substr(l.find(",3,0,0,1,") + 2)}});
         },
         // The data block's columns keep the digits of the instruments; a
         // line with more goes back with those, its file kept first.
         outcome::named, "1 data line with values of more digits than the control file writes"},
    };
    std::vector<row> rows;
    for (const carried& c : kinds) {
        const text_of text = c.text;
        const auto alone = [text](const engine_files& e) { return files{{"l.ivx", text(e.ivx)}}; };
        const auto with_models = [text](const engine_files& e) { return files{{"l.ivx", text(e.ivx)}, {"l.m1d", e.m1d}}; };
        // The engine's rewrite fills its results in: a row of what another
        // program wrote looks for it in the rewrite.
        const bool results = c.expect == outcome::same && !c.engine_keeps.empty();
        rows.push_back({"braxenol", ".ivx", c.what, alone, "l.ivx", {"l.ivx"}, "", results ? outcome::kept : c.expect,
                        c.engine_keeps, {}, c.said});
        rows.push_back({"kaspero", ".ivx", c.what, with_models, "l.ivx", {"l.ivx"}, kKasperoReview, c.expect, {}, {}, c.said});
        rows.push_back({"mirso", ".ivx", c.what, with_models, "l.ivx", {"l.ivx"}, kMirsoSkipSave, c.expect, {}, {}, c.said});
    }
    // Save with nothing changed writes neither file.
    const auto other_models = [](const engine_files& e) {
        return files{{"l.ivx", e.ivx},
                     {"l.m1d", with_column(edited(e.m1d, {{"\n\"From", "\n! models checked against the borehole\n\"From"}}),
                                           "Station,", "DOI", "85.5")}};
    };
    rows.push_back({"kaspero", ".ivx", "nothing changed", other_models, "l.ivx", {"l.ivx"}, kKasperoSave, outcome::same});
    rows.push_back({"kaspero", ".m1d", "a comment and a column it does not use, nothing changed", other_models, "l.m1d",
                    {"l.ivx"}, kKasperoSave, outcome::same});
    return rows;
}

std::vector<row> quola_rows() {
    const auto model = [](std::vector<std::pair<std::string, std::string>> edits, std::string after = {}) {
        return [edits, after](const engine_files&) {
            return files{{"m.in", edited(example("line10_inloop_model.in"), edits) + after}};
        };
    };
    return {
        {"quola", "model", "a comment line", model({{"LengthUnits=m\n", "LengthUnits=m\n! layers from the borehole log\n"}}),
         "m.in", {}, kQuolaSave, outcome::named, {}, {},
         "The 1 comment line of the &QUOLA group in m.in is not written back; the file as it was is kept as m.$.in"},
        {"quola", "model", "text after the end", model({}, "Notes: the conductor is the one the borehole met.\n"), "m.in", {},
         kQuolaSave, outcome::kept, {"\n/\nNotes: the conductor is the one the borehole met\\.\n"}},
        {"quola", "model", "a key it does not know", model({{"LengthUnits=m\n", "LengthUnits=m\nOperator=\"J. Doe\"\n"}}),
         "m.in", {}, kQuolaSave, outcome::refused, {}, {}, "Operator=\"J. Doe\""},
        {"quola", "model", "long texts",
         model({{"Project=\"Synthetic example, four-layer earth\",Line=\"10\"",
                 "Project=\"" + kLong + "\",Line=\"L10-North-Extension\""}}),
         "m.in", {}, kQuolaSave, outcome::named, {}, {}, "Project on line 2 holds 136 characters"},
        {"quola", "model", "more digits",
         model({{"LayerRES(1)=100.0,LayerTHK(1)=80.00", "LayerRES(1)=123.4567,LayerTHK(1)=80.125"},
                {"TxRamp=20.00", "TxRamp=20.125"}}),
         "m.in", {}, kQuolaSave, outcome::kept, {"LayerRES\\(1\\)=123\\.4567,LayerTHK\\(1\\)=80\\.125,", "TxRamp=20\\.125,"}},
        {"quola", "model", "more digits below 0.1", model({{"WTime(7)=0.08256,", "WTime(7)=0.07654321,"}}), "m.in", {},
         kQuolaSave, outcome::kept, {"WTime\\(7\\)=7\\.654321E-2,"}, {"7\\.6543212"}},
    };
}

std::vector<row> pantero_rows() {
    // The survey file with two settings, what the row adds after them, and
    // the engine's models; a section needs two stations: the sounding's
    // models again at 200.
    const auto settings = [](std::vector<std::pair<std::string, std::string>> edits, std::string added) {
        return [edits, added](const engine_files& e) {
            std::string m1d = e.m1d;
            std::istringstream in(e.m1d);
            for (std::string l; std::getline(in, l);)
                if (l.rfind("100,100,100,5000,", 0) == 0) m1d += "200,200,200,5100," + l.substr(17) + "\n";
            const std::string mde = example("line10_inloop.mde") + "$PANTERO: XScale = 5000\n$PANTERO: ElvMin = -200\n";
            return files{{"l.m1d", m1d}, {"l.mde", edited(mde, edits) + added}};
        };
    };
    const std::vector<std::string> args{"l.m1d"};
    return {
        {"pantero", ".mde", "comments, other programs' records and keys it does not know",
         settings({}, "\\ crew: day 2, windy\n$ Crew.Shift = 2\n$ACQ: Stacks = 64\n$PANTERO: Colour.Scheme = rainbow\n"),
         "l.mde", args, kPanteroUpdate, outcome::kept,
         {"^Survey information of the synthetic example line 10\\.\n\\$Job\\.Name = \"Synthetic example, four-layer earth\"\n",
          "\n\\$Rx\\.Area = 100\n\\\\ crew: day 2, windy\n\\$ Crew\\.Shift = 2\n\\$ACQ: Stacks = 64\n"
          "\\$PANTERO: Colour\\.Scheme = rainbow\n"}},
        {"pantero", ".mde", "text after the end", settings({}, "\x1A" "notes after the end of the file\n"), "l.mde", args,
         kPanteroUpdate, outcome::kept, {"\n\x1A" "notes after the end of the file\n$"}},
        {"pantero", ".mde", "long texts", settings({}, "$PANTERO: TBTitle1 = " + kLong.substr(0, 91) + "\n"), "l.mde", args,
         kPanteroUpdate, outcome::named, {}, {}, "TBTitle1 on line 12 holds 91 characters"},
        {"pantero", ".mde", "more digits",
         settings({{"XScale = 5000\n", "XScale = 5000.5\n"}, {"ElvMin = -200\n", "ElvMin = -200.125\n"}},
                  "$PANTERO: ElvMax = 260.5\n$PANTERO: CRmin = 0.125\n$PANTERO: StnLeft = 50.25\n"),
         "l.mde", args, kPanteroUpdate, outcome::kept,
         {"XScale = +5000\\.5 ", "ElvMin += +-200\\.125 ", "ElvMax += +260\\.50? ", "CRmin += +0\\.125 ", "StnLeft += +50\\.25 "}},
    };
}

std::vector<row> all_rows() {
    std::vector<row> rows;
    for (auto part : {veltris_rows(), control_file_rows(), quola_rows(), pantero_rows()})
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

// ---- the runs ----

// A row by its place in all_rows(); its test's name is the row's.
class RoundTripSweep : public ::testing::TestWithParam<std::size_t> {
protected:
    static void SetUpTestSuite() {
        std::string tmpl = (fs::temp_directory_path() / "round_trip.XXXXXX").string();
        root_ = mkdtemp(tmpl.data());
        // The bundled in-loop control file cut to its first sounding,
        // rewritten by the engine with its models.
        std::string one;
        std::istringstream in(example("line10_inloop.ivx"));
        for (std::string l; std::getline(in, l);)
            if (l.rfind("200,", 0) != 0 && l.rfind("300,", 0) != 0) one += l + "\n";
        const fs::path made = root_ / "engine";
        fs::create_directories(made);
        std::ofstream(made / "l.ivx") << edited(one, {{"NumStn=3", "NumStn=1"}});
        engine_status_ = program_files::run_scripted({program("braxenol"), (made / "l.ivx").string()}, "", made,
                                                     made / "run.kit", made / "rec.txt");
        engine_.ivx = program_files::read(made / "l.ivx");
        engine_.m1d = program_files::read(made / "l.m1d");
    }
    // The folders of a row that failed stay, for a look at what its run wrote.
    static void TearDownTestSuite() {
        if (failed_) {
            std::cout << "The runs of the rows that failed are in " << root_ << "\n";
            return;
        }
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void TearDown() override { failed_ = failed_ || HasFailure(); }
    static std::string program(const std::string& name) { return (fs::path(TEM_BINARY_DIR) / "programs" / name).string(); }

    static inline fs::path root_;
    static inline engine_files engine_;
    static inline int engine_status_ = -1;
    static inline bool failed_ = false;
};

TEST_P(RoundTripSweep, OpenedAndSavedWithNothingChanged) {
    const row r = all_rows()[GetParam()];
    if (const auto skip = kMendedElsewhere.find(r.name()); skip != kMendedElsewhere.end()) GTEST_SKIP() << skip->second;
    ASSERT_EQ(engine_status_, 0) << "the engine did not make the control file the rows start from";
    const fs::path dir = root_ / ("row" + std::to_string(GetParam()));
    fs::create_directories(dir);
    for (const auto& [name, text] : r.make(engine_)) std::ofstream(dir / name, std::ios::binary) << text;
    const std::string before = program_files::read(dir / r.file);
    std::vector<std::string> argv{program(r.program)};
    argv.insert(argv.end(), r.args.begin(), r.args.end());
    const std::string script = std::regex_replace(r.script, std::regex("\\{dir\\}"), dir.string());
    const int status = program_files::run_scripted(argv, script, dir, dir / "run.kit", dir / "rec.txt");
    const std::string after = program_files::read(dir / r.file);
    // What the run said: its boxes and questions, its log and error files.
    std::string said = program_files::read(dir / "rec.txt");
    for (const auto& f : fs::directory_iterator(dir))
        if (f.path().extension() == ".log" || f.path().extension() == ".err") said += program_files::read(f.path());
    const fs::path first = dir / (fs::path(r.file).stem().string() + ".$" + fs::path(r.file).extension().string());
    const bool skips = r.program == "kaspero" || r.program == "mirso";
    switch (r.expect) {
        case outcome::same:
            EXPECT_EQ(status, 0) << said;
            EXPECT_EQ(unstamped(after, skips), unstamped(before, skips));
            // A review's skips are written: the row is no run that wrote nothing.
            if (skips && r.script != kKasperoSave) {
                EXPECT_NE(after, before) << "no skip was written";
            }
            break;
        case outcome::kept:
            EXPECT_EQ(status, 0) << said;
            for (const auto& h : r.held)
                EXPECT_TRUE(std::regex_search(after, std::regex(h))) << "not kept: " << h << "\n" << after;
            for (const auto& l : r.lost)
                EXPECT_FALSE(std::regex_search(after, std::regex(l, std::regex::multiline))) << "written: " << l << "\n" << after;
            break;
        case outcome::named:
            EXPECT_EQ(status, 0) << said;
            EXPECT_TRUE(fs::exists(first) && program_files::read(first) == before) << "no first version " << first;
            EXPECT_NE(said.find(r.said), std::string::npos) << "not said: " << r.said << "\n" << said;
            break;
        case outcome::refused:
            EXPECT_TRUE(after == before) << after;
            EXPECT_NE(said.find(r.said), std::string::npos) << "not said: " << r.said << "\n" << said;
            break;
    }
}

// "veltris_avg_a_column_it_does_not_use".
std::string row_name(const ::testing::TestParamInfo<std::size_t>& info) {
    std::string out;
    for (const char c : all_rows()[info.param].name()) {
        if (std::isalnum(static_cast<unsigned char>(c))) out += c;
        else if (!out.empty() && out.back() != '_') out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryRewrite, RoundTripSweep, ::testing::Range<std::size_t>(0, all_rows().size()), row_name);

}  // namespace
