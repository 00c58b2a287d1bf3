// The control file (.ivx) and the model file (.m1d) each program reads, made
// into files it cannot read: one its user may not open (run as a user
// without root's rights, for whom permission bits hold), one saved as UTF-16
// without its byte-order mark. Each program names the file with the
// system's reason or the encoding, once: not silently, not twice.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/programs/captured_run.h"
#include "tests/programs/program_files.h"

namespace fs = std::filesystem;

namespace {

using program_files::read;
using program_files::utf16;

// The layered models of the example's three stations, as Braxenol writes
// them: a surface row and four layers each.
std::string example_models() {
    std::string t = "Station,RxStn,TxStn,East,North,Zinv,ResInv,Res0,Rerr0,dzW,Rerr,Rsns,Seen\n"
                    "\"From BRAXENOL v4.00j  Date:29/12/2026  Time:00:42:57\"\n";
    for (const char* s : {"100", "200", "300"}) {
        const struct {
            const char *z, *res;
        } rows[] = {{"250", "1.0E+2"}, {"210", "1.0E+2"}, {"110", "1.0E+1"}, {"-50", "1.0E+2"}, {"-250", "3.0E+1"}};
        const std::string east = std::to_string(4900 + std::stoi(s));
        for (const auto& r : rows)
            t += std::string(s) + "," + s + "," + s + "," + east + ",10000," + r.z + "," + r.res + "," + r.res +
                 ",500,1,10,90,1\n";
    }
    return t;
}

// The texts of the boxes a run recorded (kind, id, title, text, ...).
std::vector<std::string> box_texts(const fs::path& records) {
    std::vector<std::string> out;
    std::istringstream in(read(records));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("box\t", 0) != 0) continue;
        std::vector<std::string> f;
        std::istringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        if (f.size() >= 4) out.push_back(f[3]);
    }
    return out;
}

struct row {
    const char* what;
    const char* program;
    std::vector<std::string> args;
    std::string script;
    const char* bad;  // the file made unreadable
    bool unicode;     // saved as UTF-16 without its mark, else one the user may not open
    std::vector<std::string> said;  // all in one box, which no other box repeats
};

class UnreadableInputs : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "unreadable_inputs.XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void run(const row& r) {
        SCOPED_TRACE(std::string(r.program) + ": " + r.what);
        const fs::path d = dir_ / r.program / (r.unicode ? "unicode" : "denied");
        fs::create_directories(d);
        fs::copy_file(fs::path(TEM_SOURCE_DIR) / "examples" / "line10_inloop.ivx", d / "line10_inloop.ivx",
                      fs::copy_options::overwrite_existing);
        std::ofstream(d / "line10_inloop.m1d", std::ios::binary | std::ios::trunc) << example_models();
        program_files::open_to_everyone(d);
        if (r.unicode) {
            const std::string text = utf16(read(d / r.bad), false, false);
            std::ofstream(d / r.bad, std::ios::binary | std::ios::trunc) << text;
        } else {
            ::chmod((d / r.bad).c_str(), ::geteuid() == 0 ? 0600 : 0);
        }
        program_files::run_capturing(r.program, r.args, r.script, d, d / "stderr.txt", !r.unicode);
        const std::vector<std::string> boxes = box_texts(d / "rec.txt");
        int n = 0;
        for (const std::string& b : boxes) {
            bool all = true;
            for (const std::string& s : r.said) all = all && b.find(s) != std::string::npos;
            n += all ? 1 : 0;
        }
        int named = 0;  // boxes that speak of the file with its reason at all
        for (const std::string& b : boxes)
            named += b.find(r.said.back()) != std::string::npos && b.find(r.bad) != std::string::npos ? 1 : 0;
        std::string all;
        for (const std::string& b : boxes) all += b + "\n";
        EXPECT_EQ(n, 1) << all << read(d / "stderr.txt");
        EXPECT_EQ(named, 1) << all;
    }
    fs::path dir_;
};

TEST_F(UnreadableInputs, EachProgramNamesAFileItCannotOpenWithTheReasonOnce) {
    const std::string ivx = "line10_inloop.ivx", m1d = "line10_inloop.m1d";
    const std::vector<row> rows = {
        {"its control file", "kaspero", {ivx}, "", "line10_inloop.ivx", false,
         {"Could not open file", "line10_inloop.ivx", "Permission denied"}},
        {"the model file beside its control file", "kaspero", {ivx}, "", "line10_inloop.m1d", false,
         {"Could not open file", "line10_inloop.m1d", "Permission denied"}},
        {"its control file", "braxenol", {ivx}, "", "line10_inloop.ivx", false,
         {"Could not open file", "line10_inloop.ivx", "Permission denied"}},
        // Yes to the question whether to start from it; Cancel in the box ends the run.
        {"the model file it is to start from", "braxenol", {ivx}, "dialog 101 exit 1003\nbox cancel\n",
         "line10_inloop.m1d", false, {"Could not open file", "line10_inloop.m1d", "Permission denied"}},
        {"its control file", "mirso", {ivx}, "", "line10_inloop.ivx", false,
         {"Could not open file", "line10_inloop.ivx", "Permission denied"}},
        {"the model file beside its control file", "mirso", {ivx}, "", "line10_inloop.m1d", false,
         {"Could not open file", "line10_inloop.m1d", "Permission denied"}},
        {"its model file", "pantero", {m1d, "CNTVAR=RES", "PLOT=png"}, "", "line10_inloop.m1d", false,
         {"ERROR in opening", "line10_inloop.m1d", "Permission denied"}},
        {"the control file beside its model file", "pantero", {m1d, "CNTVAR=RES", "PLOT=png"}, "", "line10_inloop.ivx",
         false, {"ERROR in opening", "line10_inloop.ivx", "Permission denied"}},
        {"its model file", "lumdra", {m1d}, "", "line10_inloop.m1d", false,
         {"ERROR in opening", "line10_inloop.m1d", "Permission denied"}},
        {"the control file naming its line", "lumdra", {m1d}, "", "line10_inloop.ivx", false,
         {"ERROR in opening", "line10_inloop.ivx", "Permission denied"}},
        {"the control file beside its model file", "pantero", {m1d, "CNTVAR=RES", "PLOT=png"}, "", "line10_inloop.ivx",
         true, {"line10_inloop.ivx is UTF-16 (Unicode) text"}},
        {"the control file naming its line", "lumdra", {m1d}, "", "line10_inloop.ivx", true,
         {"line10_inloop.ivx is UTF-16 (Unicode) text"}},
    };
    for (const row& r : rows) run(r);
}

}  // namespace
