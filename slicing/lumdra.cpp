#include "slicing/lumdra.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "common/file_rewrite.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/prg.h"
#include "common/real_util.h"
#include "common/stop_program.h"
#include "common/str_util.h"
#include "kit/kit.h"
#include "slicing/slicer.h"
#include "slicing/zmap_data.h"

namespace slicing {

namespace {

const bool menu30001 = kit::register_menu(
    "lumdra", 30001,
    {kit::cmd(40001, "&Open", "Select input file(s)"), kit::cmd(40002, "2D &Slice", "Write depth or elevation slice."),
     kit::cmd(40003, "3D Volume", "Write 3D volume"), kit::cmd(40011, "E&xit", "Exit program")});

constexpr std::string_view kModelFilter = "Inversion model file(s)|*.m1d;*.mod;*.mtm;*.ipm;*.csv|";
constexpr std::string_view kCsvFilter = "Comma-separated-values spreadsheet file|*.csv|";

std::string nint_text(float v) {
    const auto n = real_util::nint_i4(static_cast<double>(v));
    return n ? std::to_string(*n) : std::string("*");
}

// A slice command turned down (its dialog or the save selector) says so.
void say_cancelled(std::string_view sCommand) {
    log_file::logtext(std::string(sCommand) + " cancelled: nothing written.");
}

// Save selector and writer of a slice command.
template <class Writer>
void save_as(zmap_data::store& Z, const std::string& sProposed, std::string_view sCommand, Writer write) {
    std::string sCsvFile = sProposed;
    kit::WSelectFile(kCsvFilter, kit::sel_save | kit::sel_prompt | 32, sCsvFile, "Choose output file name");
    if (kit::WInfoDialog(kit::ExitButtonCommon) != kit::answer_ok) return say_cancelled(sCommand);
    int32_t ist = 0;
    write(Z, sCsvFile, ist);
}

// More model files than one reading takes: none is read, and the user is
// told how many were chosen (reading the first 64 would slice part of what
// was asked for).
void too_many_files(int32_t NChosen, int32_t MFileList_) {
    log_file::sError[0] = "ERROR: " + std::to_string(NChosen) + " model files were chosen; Lumdra reads at most " +
                          std::to_string(MFileList_) + " at once.";
    log_file::sError[1] = "None was read: choose at most " + std::to_string(MFileList_) + " files.";
    log_file::logerr(2);
}

// A set of result files an ended run left half replaced beside a model is
// finished before the models are read.
void tidy_folders(int32_t NFileList, const std::vector<std::string>& sFileList) {
    for (int32_t i = 0; i < NFileList; ++i) file_rewrite::tidy(sFileList[static_cast<std::size_t>(i)], log_file::shown);
}

}  // namespace

void filelist_parse(std::string_view sFileSelect, int32_t MFileList_, int32_t& NFileList,
                    std::vector<std::string>& sFileList) {
    sFileList.assign(static_cast<std::size_t>(MFileList_), std::string());
    NFileList = 0;
    if (str_util::is_blank(sFileSelect)) return;
    if (sFileSelect.find('\0') == std::string_view::npos) {
        NFileList = 1;
        sFileList[0] = std::string(str_util::trim_right(sFileSelect));
        return;
    }
    std::string sDirName;
    std::size_t pos = 0;
    if (const auto names = static_cast<int32_t>(std::count(sFileSelect.begin(), sFileSelect.end(), '\0'));
        names > MFileList_) {
        too_many_files(names, MFileList_);
        return;
    }
    for (int32_t k = 0; k <= MFileList_; ++k) {
        const auto nul = sFileSelect.find('\0', pos);
        const std::string_view item =
            sFileSelect.substr(pos, nul == std::string_view::npos ? std::string_view::npos : nul - pos);
        const std::string trimmed = str_util::cut(item.substr(std::min(item.find_first_not_of(' '), item.size())),
                                                  std::string::npos);
        if (k == 0) {
            sDirName = trimmed;
            if (sDirName.empty() || (sDirName.back() != '/' && sDirName.back() != '\\')) sDirName += '/';
        } else {
            if (k > MFileList_) break;
            sFileList[static_cast<std::size_t>(k - 1)] = sDirName + trimmed;
            if (nul == std::string_view::npos) {
                NFileList = k;
                return;
            }
        }
        if (nul == std::string_view::npos) return;
        pos = nul + 1;
    }
}

bool filelist_get(std::string_view sFileExt, int32_t MFileList_, bool bCommandLine, int32_t& NFileList,
                  std::vector<std::string>& sFileList) {
    std::vector<std::string> found;
    if (bCommandLine) {
        const int32_t nargs = kit::WInfoSystem(2);
        for (int32_t i = 1; i <= nargs; ++i) {
            std::string raw;
            kit::IOsArgument(i, raw);
            std::string arg(str_util::trim(raw));
            if (arg.empty() || arg.find('=') != std::string::npos) continue;
            // A dot in a folder's name ("survey.2024/line10") is no extension.
            arg = file_util::with_extension(arg, sFileExt);
            if (!file_util::file_exists(arg)) continue;
            found.push_back(arg);
        }
        if (static_cast<int32_t>(found.size()) > MFileList_) {
            too_many_files(static_cast<int32_t>(found.size()), MFileList_);
            stop_program(1);
        }
    }
    int32_t NChosen = static_cast<int32_t>(found.size());
    std::vector<std::string> sChosen(static_cast<std::size_t>(MFileList_));
    std::copy(found.begin(), found.end(), sChosen.begin());
    if (NChosen == 0) {
        std::string sFileSelect;
        kit::WSelectFile(kModelFilter, kit::sel_prompt | kit::sel_multiple, sFileSelect,
                         "Select inversion model file(s)");
        // Cancel, no file or too many: what was read before stays.
        if (kit::WInfoDialog(kit::ExitButtonCommon) != kit::answer_ok) return false;
        filelist_parse(sFileSelect, MFileList_, NChosen, sChosen);
        if (NChosen < 1) return false;
    }
    NFileList = NChosen;
    sFileList = std::move(sChosen);
    tidy_folders(NFileList, sFileList);
    return true;
}

std::string proposed_csv_name(std::string_view sFirstInput, std::string_view sSuffix) {
    const std::string path(str_util::trim_right(sFirstInput));
    const std::string name = path.substr(0, static_cast<std::size_t>(std::max(file_util::index_fext(path), 0)));
    return name + std::string(sSuffix);
}

void slice_2d_command(zmap_data::store& Z, int32_t NFileList, const std::vector<std::string>& sFileList, int32_t& iError) {
    using namespace zmap_data;
    zmap_slice_dialog(Z, iError);
    if (iError != 0) return say_cancelled("2D Slice");
    zmap_slice(Z, iError);
    if (iError == 0) zmap_plot(Z, iError);
    if (iError != 0 || NFileList < 1) return;
    const std::string sFileExt =
        Z.iSliceType <= 1 ? "_d" + nint_text(Z.fZDSlice) + ".csv" : "_z" + nint_text(Z.fZMSlice) + ".csv";
    save_as(Z, proposed_csv_name(sFileList[0], sFileExt), "2D Slice", zmap_write_2d_csv);
}

void volume_3d_command(zmap_data::store& Z, int32_t NFileList, const std::vector<std::string>& sFileList, int32_t& iError) {
    using namespace zmap_data;
    zmap_3d_dialog(Z, iError);
    if (iError != 0) return say_cancelled("3D Volume");
    Z.fZDSlice = Z.fZDVmin + static_cast<float>(Z.NZSlice - 1) * Z.fZDVinc;
    Z.fZMSlice = Z.fZMVmax - static_cast<float>(Z.NZSlice - 1) * Z.fZDVinc;
    zmap_slice(Z, iError);
    if (iError == 0) zmap_plot(Z, iError);
    if (iError != 0 || NFileList < 1) return;
    const std::string sFileExt = (Z.iSliceType <= 1 ? "_3Dd" : "_3Dz") + nint_text(Z.fZDVinc) + ".csv";
    save_as(Z, proposed_csv_name(sFileList[0], sFileExt), "3D Volume", zmap_write_3d_csv);
}

namespace {

// The slice commands need a model to slice: greyed until a reading gave
// one, and again after one that gave none.
void offer_slices(zmap_data::store& Z) {
    for (int c : {40002, 40003}) kit::WMenuSetState(c, 1, Z.NStn > 0 ? 1 : 0);
}

}  // namespace

void lumdra() {
    (void)menu30001;
    kit::set_resource_owner("lumdra");
    kit::WInitialise("");
    const auto& p = prg::current();
    const int32_t W = kit::WInfoScreen(kit::ScreenWidth), H = kit::WInfoScreen(kit::ScreenHeight);
    int32_t w = static_cast<int32_t>(std::lround(0.9 * W));
    int32_t h = static_cast<int32_t>(std::lround(0.9 * H));
    if (w > static_cast<int32_t>(std::lround(h / 0.7))) {
        w = static_cast<int32_t>(std::lround(h / 0.7));
    } else {
        h = static_cast<int32_t>(std::lround(0.7 * w));
    }
    const std::string title = str_util::cut(p.sPrgName + " v" + p.sVersn + ", updated " + p.sUpdate +
                                                ": Interpolation to depth or elevation slice.",
                                            128);
    kit::WindowOpen(7, -1, -1, w, h, 30001, title);
    kit::WindowClear();
    kit::WindowOutCentre(p.title + " v" + p.sVersn + ": Interpolation to depth or elevation slice.", 400);
    kit::WindowOutCentre("Linux version implemented " + p.sUpdate, 700);
    kit::WindowOutCentre("Kelto", 1000);
    int32_t iError = 0;
    // Old log and error files of the program that cannot be removed are
    // overwritten (the log) or added to (the error file) where they can be
    // written, and reported where they cannot; the work does not need them.
    (void)log_file::log_initialize(p.sPrgName);

    // The run's model store: what the last Open read and the slice settings.
    zmap_data::store Z;
    std::vector<std::string> sFileList;
    int32_t NFileList = 0;
    bool bFirstOpen = true;
    offer_slices(Z);
    kit::message first;
    first.VALUE1 = 40001;
    kit::post_message(kit::msg_menu, first);
    for (;;) {
        int32_t type = 0;
        kit::message msg;
        kit::WMessage(type, msg);
        if (type == kit::msg_key) {
            if (msg.VALUE1 != 27) continue;
            kit::WMessageBox(kit::box_yes_no, kit::icon_attention, 1, "Exit program?", "ESC key was pressed");
            if (kit::WInfoDialog(kit::ExitButtonCommon) == kit::answer_ok) stop_program(0);
        } else if (type == kit::msg_close) {
            stop_program(0);
        } else if (type == kit::msg_menu) {
            switch (msg.VALUE1) {
            case 40001:
                // The command line names the files of the first Open only;
                // every later one offers the selector, so that a user who
                // started on a file that would not read can choose another.
            {
                // The files of a reading that gives no model are not the
                // model's: the slices keep naming their outputs after the
                // files of the one still held.
                int32_t NChosen = 0;
                std::vector<std::string> sChosen;
                if (filelist_get(".m1d", MFileList, bFirstOpen, NChosen, sChosen) &&
                    zmap_data_read(Z, NChosen, sChosen, iError)) {
                    NFileList = NChosen;
                    sFileList = std::move(sChosen);
                }
                bFirstOpen = false;
                offer_slices(Z);
                break;
            }
            case 40002: slice_2d_command(Z, NFileList, sFileList, iError); break;
            case 40003: volume_3d_command(Z, NFileList, sFileList, iError); break;
            case 40011: stop_program(0);
            default: break;
            }
        }
    }
}

}  // namespace slicing
