// The survey-configuration dialog: values shown in range, the transmitter
// station snapped to a held one, Save As under a new name, Cancel undoing
// the live changes, and a close request of the main window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/fortran_format.h"
#include "common/missing_value.h"
#include "common/prg.h"
#include "front_end/kaspero.h"
#include "inversion_files/ivx_data.h"
#include "kit/headless/script.h"
#include "screen/kit_screen.h"

namespace {

namespace fs = std::filesystem;

// Runs front_end::edit_survey_cfg against the headless kit script. A test first queues field
// values, events, box answers and a closing button for dialog 108, then calls the editor and
// checks the returned status, the control file cf and the files in a scratch folder. The queue has
// to be complete before the call, because the dialog takes its input from it. SetUp gives every
// test a control file of two soundings, and what the dialog displayed is read back from the
// script's records.
class SurveyCfg : public ::testing::Test {
protected:
    ivx_data::control_file cf;  // the control file the test works on
    kaspero_model::file_marks marks;  // what is known of its files
    void SetUp() override {
        prg::set(prg::id::kaspero);
        kit::script::reset();
        fortran_format::register_with_kit();
        ivx_data::reset(cf);
        // Room for four soundings is allocated before NTrn is set to 2, so the records filled
        // below exist and two slots stay spare.
        ivx_data::ivx_allocate_htrn(cf, 4);
        cf.NTrn = 2;
        for (int i = 0; i < 2; ++i) {
            auto& r = cf.hTrn[static_cast<std::size_t>(i)];
            r.DRXSTN = r.DSRX = 10.0 * (i + 1);
            // The soundings get transmitter stations 100 and 200 and receiver stations 10 and 20;
            // the snapping test relies on 200 being the held station nearest to its typed value.
            r.DTXSTN = 100.0 * (i + 1);
            r.DXRX = r.DYRX = 0.0;
            r.NTW = 1;
            r.FTWC[0] = 0.1f;
            r.FTWW[0] = 0.05f;
            r.FNVOBS[0] = 1.0f;
            r.FNVERR[0] = 5.0f;
            r.NLAYER = 2;
            r.FRES[0] = r.FRES[1] = 100.0f;
            r.FTHK[0] = r.FTHK[1] = 10.0f;
        }
        std::string tmpl = (fs::temp_directory_path() / "survey_cfg.XXXXXX").string();
        // mkdtemp overwrites the X characters in place, so it needs the writable buffer of a named
        // string rather than a temporary.
        dir_ = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }
    // Returns the first recorded value of a field over all dialog records, so a later dialog is
    // seen only after a script reset. An empty result means either that the field was blank or
    // that no record holds the id, and a check for "" cannot tell these apart.
    std::string shown(int id) {
        for (const auto& r : kit::script::records_of("dialog"))
            for (const auto& [k, v] : r.values)
                if (k == id) return v;
        return {};
    }
    fs::path dir_;
};

TEST_F(SurveyCfg, SaveAsWritesControlAndModelFilesUnderTheNewName) {
    // These three inputs are ones the dialog replaces: 2000 comes back as 1024, a zero cutoff as
    // 0.1 and a missing azimuth as 90.
    cf.TxFreq = 2000.0f;
    cf.DataCutoff = 0.0f;
    cf.LineAzimuth = missing_value::FMISSING;
    std::string sIvx = (dir_ / "line5.ivx").string();
    kit::script::dialog(108, {{1043, "line5b"}}, 1090);
    int32_t status = -1;
    front_end::edit_survey_cfg(cf, marks, sIvx, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(sIvx, (dir_ / "line5b.ivx").string());
    EXPECT_TRUE(fs::exists(dir_ / "line5b.ivx"));
    EXPECT_TRUE(fs::exists(dir_ / "line5b.m1d"));
    EXPECT_FALSE(fs::exists(dir_ / "line5.ivx"));
    // The record holds the value from before the scripted entry, which is why it reads line5
    // although line5b was typed.
    EXPECT_EQ(shown(1043), "line5");  // the name offered
    EXPECT_FLOAT_EQ(cf.TxFreq, 1024.0f);
    EXPECT_FLOAT_EQ(cf.DataCutoff, 0.1f);
    EXPECT_FLOAT_EQ(cf.LineAzimuth, 90.0f);
}

// The counterpart of Save As: the name field is left alone, so the path stays line5.ivx and only
// the control file appears beside it.
TEST_F(SurveyCfg, ContinueUnderTheSameNameWritesNoModelFile) {
    std::string sIvx = (dir_ / "line5.ivx").string();
    kit::script::dialog(108, {}, 1090);
    int32_t status = -1;
    front_end::edit_survey_cfg(cf, marks, sIvx, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(dir_ / "line5.ivx"));
    EXPECT_FALSE(fs::exists(dir_ / "line5.m1d"));
}

TEST_F(SurveyCfg, TransmitterStationSnapsAndCancelUndoesTheLiveChanges) {
    cf.iSurveyType = 2;
    cf.TxStn = 0.0;
    std::string sIvx = (dir_ / "line5.ivx").string();
    // Survey type 1 and station 203.7 are entered and announced by a field-changed event before
    // button 1084 ends the dialog, so there are live changes to undo. Both fields must return to 2
    // and 0.0, with status 1 and no file.
    kit::script::set(108, {{1008, "1"}, {1122, "203.7"}});
    kit::script::field_changed(1122, 108);
    kit::script::dialog(108, {}, 1084);
    int32_t status = -1;
    front_end::edit_survey_cfg(cf, marks, sIvx, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(cf.iSurveyType, 2);
    EXPECT_EQ(cf.TxStn, 0.0);
    EXPECT_FALSE(fs::exists(dir_ / "line5.ivx"));
}

TEST_F(SurveyCfg, TransmitterStationSnapsToTheNearestHeld) {
    cf.iSurveyType = 1;
    std::string sIvx = (dir_ / "line5.ivx").string();
    kit::script::set(108, {{1122, "203.7"}});
    kit::script::field_changed(1122, 108);
    kit::script::dialog(108, {}, 1090);
    int32_t status = -1;
    front_end::edit_survey_cfg(cf, marks, sIvx, status);
    EXPECT_EQ(status, 0);
    // Of the held stations 100 and 200, 203.7 lies 3.7 from the second and 103.7 from the first,
    // so it becomes exactly 200.
    EXPECT_EQ(cf.TxStn, 200.0);
}

TEST_F(SurveyCfg, CloseOfTheMainWindowEndsWithStatus3) {
    std::string sIvx = (dir_ / "line5.ivx").string();
    // The close request is the only event queued, so the dialog ends without an edit and without a
    // button.
    kit::script::close();
    int32_t status = -1;
    front_end::edit_survey_cfg(cf, marks, sIvx, status);
    EXPECT_EQ(status, 3);
    EXPECT_FALSE(fs::exists(dir_ / "line5.ivx"));
    // Nothing was edited: nothing asked.
    EXPECT_TRUE(kit::script::records_of("box").empty());
}

// The program's close box with an edit in the dialog: Cancel goes on in
// the dialog, then Yes takes the edit as Continue does (and the program
// ends), or No drops it.
TEST_F(SurveyCfg, CloseOfTheMainWindowAsksAboutEdits) {
    struct Case {
        const char* name;
        int answer;
        bool written;
    };
    for (const Case& c : {Case{"Yes", kit::answer_ok, true}, Case{"No", kit::answer_no, false}}) {
        SCOPED_TRACE(c.name);
        // Box records add up within a script, so each case starts from a fresh one; otherwise the
        // count of two below would fail in the second pass.
        kit::script::reset();
        cf.JobName = "old job";
        std::string sIvx = (dir_ / "line5.ivx").string();
        // The Yes case leaves the file behind, and the No case checks that none exists.
        fs::remove(sIvx);
        kit::script::set(108, {{1071, "new job"}});
        kit::script::field_changed(1071, 108);
        kit::script::close();
        // Answers pair with close requests in order: the first close meets Cancel and the dialog
        // goes on, the second meets the answer of this case.
        kit::script::box(kit::answer_cancel);
        kit::script::close();
        kit::script::box(c.answer);
        int32_t status = -1;
        front_end::edit_survey_cfg(cf, marks, sIvx, status);
        EXPECT_EQ(status, 3);
        const auto boxes = kit::script::records_of("box");
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, "Should the edited survey configuration be saved?");
        EXPECT_EQ(boxes[0].flags, kit::box_yes_no_cancel);
        EXPECT_EQ(cf.JobName, c.written ? "new job" : "old job");
        EXPECT_EQ(fs::exists(sIvx), c.written);
    }
}

TEST_F(SurveyCfg, GreyedFieldsAndAMissingLineNumberShowNothing) {
    cf.iSurveyType = 3;  // in-loop: no fixed-loop centre, no offset
    cf.LineNumber = 0.0f;
    cf.XTxCenter = 0.0;
    std::string sIvx = (dir_ / "line5.ivx").string();
    kit::script::dialog(108, {}, 1084);
    int32_t status = -1;
    front_end::edit_survey_cfg(cf, marks, sIvx, status);
    // Field 1104 is blank because a line number of 0 counts as missing, not as a value to print.
    for (int id : {1104, 1122, 1046, 1047, 1011}) EXPECT_EQ(shown(id), "") << id;
    // A fixed loop shows its centre; a line number shows.
    kit::script::reset();
    cf.iSurveyType = 1;
    cf.LineNumber = 10.0f;
    cf.XTxCenter = 5000.0;
    // The script was reset before this second dialog, since shown() would otherwise still find the
    // blanks of the first.
    kit::script::dialog(108, {}, 1084);
    front_end::edit_survey_cfg(cf, marks, sIvx, status);
    EXPECT_EQ(shown(1104), "10.0");
    EXPECT_EQ(shown(1046), "5000.");
    EXPECT_EQ(shown(1011), "");
}

}  // namespace
