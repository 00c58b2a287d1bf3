// The program-wide export options of pantero.cfg: Surfer version, Surfer
// page unit, Geosoft grid values in log10 and the Geosoft colour bar. The
// file is optional; without it the defaults stay.
#include <fstream>

#include "common/file_report.h"
#include "common/file_util.h"
#include "common/log_file.h"
#include "common/record_reader.h"
#include "common/str_util.h"
#include "common/text_encoding.h"
#include "sections/mde_file.h"
#include "sections/plt_data.h"
#include "sections/store.h"

namespace sections::mde_file {

namespace {

// Written to the error file and the log without a box: the warning comes at
// start-up, before a settings file could switch on the unattended mode.
void note(std::string_view a, std::string_view b) {
    log_file::sError[0] = std::string(a);
    log_file::sError[1] = std::string(b);
    log_file::logerr_file(2);
    log_file::logtext(a);
    log_file::logtext(b);
}

}  // namespace

void cfg_read(sections::store& S, int32_t& status) {
    status = 0;
    S.surfer_cfg.ISURFERVERSION = 8;
    S.surfer_cfg.IPAGEUNIT = 1;
    S.gs_cfg.BLOGGSGRD = false;
    S.gs_cfg.BGSCLRBAR = true;

    const std::string sName = "pantero.cfg";
    std::string sPath;
    int32_t ierr = 0;
    file_util::find_file(sName, sPath, ierr);
    if (ierr != 0 || sPath.empty()) {
        note("WARNING: Did not find program configuration file: " + sName,
             "Default configuration, Surfer v8 with page units = inches");
        status = 1;
        return;
    }
    text_encoding::ifstream in(sPath);
    if (!in) {
        if (const auto why = text_encoding::refusal(in.kind(), sName); in.refused())
            note(why[0], why.size() > 1 ? why[1] : "Default configuration, Surfer v8 with page units = inches");
        else
            note("ERROR in opening", sPath);
        status = 1;
        return;
    }
    log_file::logtext(" ");
    log_file::logtext("Scanning for Pantero for configuration information in");
    log_file::logtext(sPath);

    // Its problems in one box, after the reading.
    file_report::collector problems(sPath);
    std::string raw;
    while (record_reader::read_record(in, raw)) {
        std::string line(str_util::trim(raw.substr(0, std::min<std::size_t>(raw.size(), 128))));
        if (line.size() < 3) continue;
        const char c0 = line[0];
        if (c0 == '!' || c0 == '\\' || c0 == '/' || c0 == '"') continue;
        const std::size_t dollar = line.find('$');
        if (dollar == std::string::npos || dollar > 1) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq < dollar + 2) continue;
        std::size_t keystart = dollar + 1;
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && colon >= dollar + 3 && colon < eq) {
            const std::string prefix = str_util::str_upcase(line.substr(dollar, colon - dollar + 1));
            if (prefix.find("PANTERO") == std::string::npos) continue;
            keystart = colon + 1;
        }
        const std::string key = str_util::str_upcase(line.substr(keystart, eq - keystart));
        const auto ivalue = static_cast<int32_t>(eq) + 2;
        int32_t ist = 0;
        if (key.find("SURFERVERSION") != std::string::npos) {
            // Only version 8 scripts are written, whatever version is asked for.
            float f = 0.0f;
            mde_get_real(line, ivalue, f, ist, problems.to());
            S.surfer_cfg.ISURFERVERSION = 8;
        } else if (key.find("PAGEUNITS") != std::string::npos) {
            mde_get_list(line, ivalue, 2, surfer_cfg::SPAGEUNIT, S.surfer_cfg.IPAGEUNIT, ist, 4);
        } else if (key.find("LOGGSGRD") != std::string::npos) {
            mde_get_logical(line, ivalue, S.gs_cfg.BLOGGSGRD);
        } else if (key.find("GSCLRBAR") != std::string::npos) {
            mde_get_logical(line, ivalue, S.gs_cfg.BGSCLRBAR);
        }
    }
    log_file::logtext("Configuration information read from " + sName);
    problems.report("Pantero goes on with the configuration that could be read.");
}

}  // namespace sections::mde_file
