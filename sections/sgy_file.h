// SEG-Y export of the model section: rev 1 layout (3200-byte EBCDIC text
// header, 400-byte binary header, 240-byte trace headers, IEEE float samples),
// everything big-endian whatever the machine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace segy_file {

inline constexpr int32_t kMaxSamples = 2048;

extern float FSGYSTNMIN, FSGYSTNMAX, FSGYSTNINC;  // relative to ISTNOFFSET
extern int32_t NSGYTRACE, NSGYPTS;
extern float FSGYDZ, FSGYZEXT;
extern bool BSGYLOG10;
extern int32_t ISGYJOB, ISGYLINE, ISGYSTN;
extern std::array<double, 3> DSGYXYZ;
extern std::array<std::string, 40> SSEGYH;  // 80 characters each
extern std::array<float, kMaxSamples> FTRACEDATA;
extern int32_t IVINTERP;  // 1 linear between columns (layered models), else parabolas
extern int32_t NSGY;      // imported trace positions, 0 = none
extern std::vector<float> FSSGY, FXSGY, FYSGY;

void segy_default_text_header(int32_t& status);
// Header images as written (EBCDIC text, big-endian binary).
std::string segy_text_header_bytes();
std::string segy_reel_header_bytes();
std::string segy_trace_header_bytes(int32_t ITRACE);
void segy_grid_trace(float station, int32_t& status);
void segy_grid_ftdat(int32_t icol, std::array<float, kMaxSamples>& profile, int32_t& status);

int32_t ichr_to_iebcdic(int32_t code);
int32_t iebcdic_to_ichr(int32_t code);
char schr_to_sebcdic(char c);
char sebcdic_to_schr(char c);
void str_to_ebcdic(std::string& text);
void ebcdic_to_str(std::string& text);

// The parameter step before writing; accepts the defaults headless.
void segy_verify(int32_t& status);
// Writes the section as sPath. 0 written, 1 refused or not written, 2/3 dialog.
void segy_write(std::string_view SSGYFILE, int32_t& status);

// Restores the start-of-run state (tests).
void reset();

}  // namespace segy_file
