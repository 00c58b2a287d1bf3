// Keyword and unit tables shared by the readers and writers of several
// programs. Entry k of the system's 1-based numbering is element [k - 1].
#pragma once

#include <array>
#include <string_view>

namespace common_tables {

// Metres per length unit: unit 1 metres, unit 2 feet.
inline constexpr std::array<float, 2> FLENGTHUNIT = {1.0f, 0.3048f};
inline constexpr std::array<double, 2> DLENGTHUNIT = {1.0, 0.3048};
// Names of the length units (2 characters: "m " and "ft").
inline constexpr std::array<std::string_view, 2> SLENGTHUNIT = {"m", "ft"};

// Channel component keys (3 characters) and their display texts; the ninth
// entry is blank.
inline constexpr std::array<std::string_view, 9> CChnCmp = {"EX", "EY", "EZ", "HX", "HY",
                                                            "HZ", "REF", "OFF", ""};
inline constexpr std::array<std::string_view, 9> SCHNCMP = {"Ex", "Ey", "Ez", "Hx", "Hy",
                                                            "Hz", "Ref", "Off", ""};

// What a channel number stands for (12 characters).
inline constexpr std::array<std::string_view, 4> CChNumberType = {"STN NUMBER", "STN # OFFSET",
                                                                  "N-SPACING", "ANTENNA #"};

// Survey-array codes 1..6 (3 characters).
inline constexpr std::array<std::string_view, 6> CTemArray = {"FXL", "MVL", "INL",
                                                              "COL", "LOT", "CNT"};

}  // namespace common_tables
