// Pantero, the section program: its run, the loading of a model file into
// the section data model, the tidying of what was loaded, the title block,
// the command line, the dialogs and the exports of the shell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/log_file.h"
#include "sections/store_fwd.h"

namespace sections {

// ---- the program
// The program: its store built and handed to everything it runs (the front
// end chosen by main is an interactive one when bInteractive).
void pantero(bool bInteractive);
// The same on a store built by the caller (a test looks into it afterwards).
void pantero(sections::store& S);
// Opens another model file (IMENU 40002 asks in the selector).
void file_menu(sections::store& S, int32_t IMENU, std::string& SMODFILE, bool& BAUTO, int32_t& IERROR);
// The export S.run_options.IEXPORT selects; restores the screen afterwards.
void export_plot(sections::store& S, std::string_view SMODFILE, int32_t& IERROR);

// ---- loading
// The problems met reading the model file (and the data file beside a 2-D
// model) are shown once the file is read, one box per file: with
// "Pantero goes on with what could be read." after a read that succeeded,
// with sIfFailed (what happens now) after one that failed.
void get_plot_data(sections::store& S, std::string_view SMODFILE, int32_t& status,
                   std::string_view sIfFailed = "No model was loaded.");
// The problems of the model file go to say, those of the data file beside a
// 2-D model (.ipd, .mtd) to sayData.
void get_model_data(sections::store& S, std::string_view SMODFILE, int32_t& status, const log_file::report_to& say,
                    const log_file::report_to& sayData);
void choose_res_or_ip(std::string& SCNTVAR, bool& BCNTRES, int32_t& status);

// ---- tidying
void drop_duplicate_plot_data(sections::store& S, int32_t& status);
void check_plot_data(sections::store& S, int32_t& status);
// 0 when the page the settings give is one a picture holds; else 1, after a
// message naming the station or setting (and its value) that made it so, or
// the scale that would fit a line that long.
int32_t check_page_size(sections::store& S);
// A line in the log when the section is narrower than its labels, with the
// horizontal scale that would fit them.
void note_narrow_section(sections::store& S);
// On a window, where the settings give no vertical scale (YScale): a
// section much flatter than the window (a long line drawn at the
// horizontal scale both ways) is drawn at the largest round vertical scale
// at which its page still fits the window's shape, at most ten times
// exaggerated, and the log says so.
void fit_vertical_scale(sections::store& S);
// A line in the log when the section is a strip in the window, with the
// vertical scale that would fit it.
void note_flat_section(sections::store& S);
void trim_model_data(sections::store& S, int32_t& status);
void update_ymargins(float fElvMin, float fElvMax, float fYScale, float fMetresPerUnit, float& fYSize,
                     float& fYPlot, float& fYMarginB, float& fYMarginT);

// ---- title block
void update_tb_text(sections::store& S, std::string_view SMODFILE);
void update_tb_count(sections::store& S);

// ---- command line
void cl_arg_parse(bool& BEXPORTGEOSOFT, int32_t& IERROR);
void parse_cmdline_args(sections::store& S, std::string& SCNTVAR, bool& BCNTRES, bool& BAUTO);
// True when an argument other than the model file switches the automatic
// mode on (read silently before anything can ask).
bool command_line_wants_auto();

// ---- dialogs
void verify_plot_limits(sections::store& S, int32_t& IERROR);
void get_plot_size(sections::store& S);
void verify_plot_text(sections::store& S, int32_t& IERROR);

// ---- exports
void csv_export(sections::store& S, std::string_view SMODFILE, int32_t& IERROR);

}  // namespace sections
