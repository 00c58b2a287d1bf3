// Quola's output files of a computed model: the averaged-data file (.avg),
// the inversion control file (.ivx), the AMIRA files (.tem, .chn, <Tx>.TX),
// the Surfer/Grapher CSV files and the TecPlot file, and the dispatch that
// asks which of them to write. Every writer builds its file whole and puts it
// in place through the rewrite helper: a failed write is reported ("Error
// writing file " and the path) and returns a non-zero status, leaving any
// older file of that name as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/file_rewrite.h"
#include "modelling/m1d_data.h"
#include "modelling/tem_data.h"

namespace quola_output {

// What the writers write from (the model and the run's records) and where
// their files go: in place at once, or into the set of one run that the
// dispatch puts in place together.
struct output {
    const m1d_data::model& md;
    modelling::tem_data::data& td;
    std::vector<file_rewrite::file_text>* set = nullptr;
    // With a set: the writers' "saved" lines, logged once the set is in
    // place, and the files to remove then (a kind with no value).
    std::vector<std::string> saved = {};
    std::vector<std::string> removed = {};
};

void writeavg(output& o, const std::string& sAvgFile, int32_t& status);
// The &KASPERO head of the control file, appended to out.
void ivx_namelist_write(const m1d_data::model& md, std::string& out, int32_t& status);
void writeivx(output& o, const std::string& sObsFile, int32_t& status);
void writeamr(output& o, const std::string& sAmrFile, int32_t& status);
void writechn(output& o, const std::string& sChnFile, int32_t& status);
void writetx(output& o, const std::string& sAmrFile, int32_t& status);
// sCsvFile ends holding the name of the last file written (the Vz file).
void writesrf(output& o, std::string& sCsvFile, int32_t& status);
void writetecplotdat(output& o, const std::string& sDatFile, int32_t& status);

// The five choices of the output-format dialog; the program keeps them for
// the run.
struct format_choices {
    bool bwrite_avg = true;
    bool bwrite_ivx = false;
    bool bwrite_amr = true;
    bool bwrite_dat = false;
    bool bwrite_csv = false;
};

void selectoutputformats(bool& bAmr, bool& bAvg, bool& bDat, bool& bIvx, bool& bCsv, int32_t& icancel);
// Asks for the formats (c keeps the answer) and writes the run's files
// beside sModFile as one set. sOutcome: a line saying which files were
// written, or why none was.
void puttemdata(const m1d_data::model& md, modelling::tem_data::data& td, format_choices& c,
                const std::string& sModFile, int32_t& status, std::string& sOutcome);

}  // namespace quola_output
