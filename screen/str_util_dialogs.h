// The str_util routines that ask the user in a dialog of the kit: the
// choice of an enumerated keyword's entry and the assignment of file
// columns to program variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_file.h"
#include "common/str_util.h"

namespace str_util {

// Dialog 106 of str_to_ienumeration; sText already upper case.
void str_to_ienumeration_dialog(std::string_view sText, std::string_view sLabel,
                                std::span<const std::string_view> CEnumeration,
                                int32_t& iValue, int32_t& ierr);

// Matches through the alias table and, when variables are left without a
// column, lets the user assign them in the dialog "Verify input column
// labels". istat 0 done, 1 required variables still without a column,
// 2 cancelled. On every exit but a completed Continue no KCol entry points
// past the labels. Each refused Continue is said to `report` before the
// dialog is shown again.
void str_column_labels_dialog(std::string_view sFile, std::string_view sRecord, bool lexact,
                              int32_t NAlias, std::span<const alias_row> CAlias, int32_t nvar,
                              std::span<const std::string_view> cid,
                              std::span<const std::string_view> cdesc, std::vector<int32_t>& KCol,
                              int32_t ncheck, std::span<const int32_t> JCheck, int32_t mfld,
                              int32_t& NFld, std::vector<int32_t>& JCol,
                              std::vector<std::string>& sLabel, int32_t& istat,
                              const log_file::report_to& report, std::size_t width = kAnyWidth);

}  // namespace str_util
