// Quola's output files of a computed model: the averaged-data file (.avg),
// the inversion control file (.ivx), the AMIRA files (.tem, .chn, <Tx>.TX),
// the Surfer/Grapher CSV files and the TecPlot file, and the dispatch that
// asks which of them to write. Every writer builds its file whole and puts it
// in place through the rewrite helper: a failed write is reported ("Error
// writing file " and the path) and returns a non-zero status, leaving any
// older file of that name as it was.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace quola_output {

void writeavg(const std::string& sAvgFile, int32_t& status);
// The &KASPERO head of the control file, appended to out.
void ivx_namelist_write(std::string& out, int32_t& status);
void writeivx(const std::string& sObsFile, int32_t& status);
void writeamr(const std::string& sAmrFile, int32_t& status);
void writechn(const std::string& sChnFile, int32_t& status);
void writetx(const std::string& sAmrFile, int32_t& status);
// sCsvFile ends holding the name of the last file written (the Vz file).
void writesrf(std::string& sCsvFile, int32_t& status);
void writetecplotdat(const std::string& sDatFile, int32_t& status);

// The five choices of the output-format dialog; they live for the run.
struct format_choices {
    bool bwrite_avg = true;
    bool bwrite_ivx = false;
    bool bwrite_amr = true;
    bool bwrite_dat = false;
    bool bwrite_csv = false;
};
extern format_choices CHOICES;

void selectoutputformats(bool& bAmr, bool& bAvg, bool& bDat, bool& bIvx, bool& bCsv, int32_t& icancel);
void puttemdata(const std::string& sModFile, int32_t& status);

}  // namespace quola_output
