// Pantero's settings records: the "$PANTERO:" records of the survey's .mde
// file (read with their key aliases, written back as one block), the
// program's configuration file pantero.cfg, and the value getters that read
// one typed value out of a record. Nested in sections: the shared mde_file
// of data_files/ is the one reader of the same files.
//
// Positions in records are 1-based. Getter status: 0 read, 1 a failure the
// getter found itself, other non-zero values a failed number read; the
// target keeps its value on every failure, and the getter hands its message
// to say (a reader of a whole file gathers them into one report).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include "common/log_file.h"
#include "sections/store_fwd.h"

namespace sections::mde_file {

// The mde_file part of Pantero's store (S.mde_file).
struct data {
    // Old key to new key (mde_initialize). A map keyed on the old key needs
    // no sorted table.
    std::map<std::string, std::string, std::less<>> CALIAS;
    // The settings file of the model drawn, and its settings as they were
    // once the model was loaded and drawn (whether or not the user let them
    // be written then) or last written there: what Exit and the close box
    // compare with before asking about changed settings.
    std::string SMDESAVED;
    std::string SSETTINGSSAVED;
    // A text the settings file gives whole, which Pantero keeps only in part
    // and a rewrite of the file would write back cut: the file as it was is
    // kept beside it before its first rewrite (set by mde_read).
    bool BTEXTCUT = false;
};

// ---- value getters
void mde_get_integer(std::string_view SRECORD, int32_t ivalue, int32_t& target, int32_t& status,
                     const log_file::report_to& say = log_file::shown);
void mde_get_real(std::string_view SRECORD, int32_t ivalue, float& target, int32_t& status,
                  const log_file::report_to& say = log_file::shown);
void mde_get_logical(std::string_view SRECORD, int32_t ivalue, bool& target);
void mde_get_azm(std::string_view SRECORD, int32_t ivalue, float& target, int32_t& status,
                 const log_file::report_to& say = log_file::shown);
// ikey the position just before the key, ieq that of the first "=".
void mde_get_keyword_index(std::string_view SRECORD, int32_t ikey, int32_t ieq, int32_t& result,
                           const log_file::report_to& say = log_file::shown);
// Silent: a value that names no item leaves result and gives status 1.
void mde_get_list(std::string_view SRECORD, int32_t ivalue, int32_t nitem,
                  std::span<const std::string_view> SLIST, int32_t& result, int32_t& status,
                  std::size_t itemlen = 32);
// Sets S.run_options.IEXPORT from the first export kind whose PLOT word
// (sections/export_kinds.h) the 16 characters from ivalue hold.
void mde_get_iexport(sections::store& S, std::string_view SRECORD, int32_t ivalue, int32_t& status,
                     const log_file::report_to& say = log_file::shown);

// ---- settings records of the .mde file
void mde_initialize(sections::store& S);
// The new key of an alias (CKEYWORD upper case); status 1 for a blank key.
void mde_alias_list(sections::store& S, std::string& CKEYWORD, int32_t& status);
// Restores the defaults and the empty metadata records, and applies the
// records of SMDEFILE (asking for a file when none exists there; SMDEFILE
// then holds the choice, blank after Cancel), passing the survey records it
// does not take itself to the metadata dispatch at priority 2. Every problem
// met goes to say. Status 0 read, 1 nothing read: the selector cancelled
// (SMDEFILE blank) or a file that cannot be read (SMDEFILE names it).
[[nodiscard]] int32_t mde_read(sections::store& S, std::string& SMDEFILE,
                               const log_file::report_to& say = log_file::shown);
// One record; fLineAzimuth the line azimuth of the read (in/out).
void mde_parse(sections::store& S, int32_t irecord, std::string_view SRECORD, float& fLineAzimuth, int32_t& status,
               const log_file::report_to& say = log_file::shown);

// The settings block as written (one line per entry, each ended by "\n");
// sDate is "yyyy/mm/dd".
std::string settings_block(sections::store& S, std::string_view sDate);
// Writes the settings back into SMDEFILE: other lines kept, Pantero's old
// records replaced by one new block at the end; an existing file is
// rewritten only after the user agrees, unless bAsk is false (the user has
// just said so). Status 0 written or declined, 1 blank path or a failed write.
void mde_update(sections::store& S, std::string_view SMDEFILE, int32_t& status, bool bAsk = true);

// The settings as settings_block gives them, without the date.
std::string settings_now(sections::store& S);

// ---- configuration file
// Status 0 read, 1 not found or not readable.
void cfg_read(sections::store& S, int32_t& status);

}  // namespace sections::mde_file
