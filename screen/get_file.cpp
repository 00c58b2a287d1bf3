#include "screen/get_file.h"

#include <cstdio>
#include <string>

#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "kit/core/boxes.h"
#include "kit/core/codes.h"
#include "kit/core/dialogs.h"
#include "kit/core/os.h"

namespace {

struct selector_texts {
    std::string_view filter, title;
};

selector_texts texts_of_program() {
    if (prg::is(prg::id::kaspero))
        return {"KASPERO *.ivx or TEM data files|*.ivx;*.avg;*.q;*.tem;*.amr;*.dat|",
                "Select KASPERO *.ivx or TEM data file"};
    return {"KASPERO *.ivx file|*.ivx|", "Select KASPERO *.ivx file"};
}

}  // namespace

bool get_file(std::string& sDirFile, std::string_view sDefaultExt, const log_file::report_to& report) {
    sDirFile.clear();
    if (kit::WInfoSystem(kit::SystemArgCount) >= 1) kit::IOsArgument(1, sDirFile);
    sDirFile = std::string(str_util::trim_right(sDirFile));
    if (!sDirFile.empty()) {
        sDirFile = file_util::with_extension(sDirFile, sDefaultExt);
        if (file_util::resolve_case(sDirFile)) {
            // A set of result files an ended run left half replaced beside it
            // is finished before anything of it is read.
            file_rewrite::tidy(sDirFile, report);
            return true;
        }
    }

    // No argument, or no such file: the argument is dropped without a message.
    sDirFile.clear();
    const selector_texts t = texts_of_program();
    kit::WSelectFile2(t.filter, kit::sel_prompt | kit::sel_change_dir, sDirFile, t.title);
    if (kit::WInfoDialog(kit::ExitButtonCommon) != kit::answer_ok || str_util::is_blank(sDirFile)) {
        // Said, so that a cancelled start is not taken for a run that failed
        // without a word (or for one that did its work).
        const std::string sProgram = str_util::str_upcase(prg::current().sPrgName);
        const std::string sText = "No input file was chosen: " + sProgram + " ends without doing anything.";
        std::fprintf(stderr, "%s: %s\n", prg::current().sPrgName.c_str(), sText.c_str());
        kit::WMessageBox(kit::box_ok, kit::icon_information, 1, sText, sProgram);
        sDirFile.clear();
        return false;
    }
    file_rewrite::tidy(sDirFile, report);
    return true;
}
