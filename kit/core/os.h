// Operating-system services: arguments, environment, current folder, file
// copy and running programs (argument vectors, never a shell).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Initialises the kit; a blank settings name means no settings file. A
// headless run reads the script named by TEM_KIT_SCRIPT here.
void WInitialise(std::string_view settings = {});

// n = 0: the program's own path (from the running executable); n >= 1: the
// n-th argument after the program name, blank when there is none.
void IOsArgument(int n, std::string& text);
// Item SystemArgCount: number of arguments after the program name.
int32_t WInfoSystem(int item);
// Environment variable; blank when unset.
void IOsVariable(std::string_view name, std::string& value);
// Current folder, without a trailing separator.
void IOsDirName(std::string& dir);
// Copies a whole file, replacing the target; failure sets err_copy.
void IOsCopyFile(std::string_view source, std::string_view target);
bool file_exists(std::string_view path);

// Runs a program: argv[0] names it (a bare name is searched along PATH), the
// other elements are its arguments, each passed as one argument. Flags
// cmd_wait: wait until it ends. A program that cannot be started sets
// err_os_command with InfoError(ErrorOS) = the system's error number.
void IOsCommand(const std::vector<std::string>& argv, int flags);
// The started program finds the main window of the one that started it in
// this variable ("x y width height", screen pixels), so that its own
// window opens clear of it.
inline constexpr std::string_view opener_variable = "TEM_OPENER_WINDOW=";
// The command-line form: split at blanks, double quotes group (and are removed).
void IOsCommand(std::string_view command_line, int flags);
std::vector<std::string> split_command_line(std::string_view command_line);
// The status the program ends with when it means to end with `status`:
// `status` itself, except that a headless run that ended early for want of
// input (a close request the kit made up) or with script lines that matched
// nothing ends with 2 rather than 0 (kit/README.md).
int exit_status(int status);

// Exit status of the last program waited for (-1 when none, or killed by a signal).
int last_command_status();
// The signal that ended the last program waited for (0 when it ended by itself).
int last_command_signal();

}  // namespace kit
