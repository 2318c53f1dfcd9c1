// The link to the outside colour-separation program: where it is installed,
// its folders and parameter file, whether it runs, starting it, and the
// answers its host gives through the custom TWAIN triplet.
#pragma once

#include <string>

class CIpmLink {
public:
    // The host's callback: (code, answer) → non-zero when answered.
    using HostCallback = short (*)(int code, void** answer);

    // win.ini [dururazi] ipm_path names a file that exists.
    static bool IsInstalled();
    // The program file's folder, without a closing separator; the Windows
    // directory's "IPM" when the program is not installed.
    static std::string GetRootFolder();
    // A dururazi host is the program; otherwise the program's service
    // marker and its window must both be there.
    static bool IsRunning();
    // Starts the program file ipm_path names, and waits up to 40 s of clock
    // time, keeping the windows alive, until it runs. true when it runs.
    static bool Launch();

    // The host's folders when it gave them, else the program's defaults.
    static std::string GetTempFolder();
    static std::string GetDestinationFolder();
    static std::string GetPresetFolder();
    static std::string GetCheckFilePath();
    static bool IsFlaggedForCheck();
    // ipm_version as a number, for display; comparisons use
    // IsVersionAtLeast, which orders "3.10" after "3.9".
    static double GetVersion();
    static bool IsVersionAtLeast(int major, int minor);
    // The value on the line after header in the program's parameter file,
    // without its two leading characters; empty when there is none.
    static std::string ReadCurParam(const std::string& header);

    // Stores a non-null callback and asks it, in order, for the temporary
    // folder (10), the mode (11), a value (14) and, when that value is above
    // 255, the destination folder (13). Unanswered codes keep earlier values.
    static void SetHostCallback(HostCallback callback);
    static short GetHostMode();
    static unsigned GetHostValue();
    static void Reset();
};

namespace ipm_link {

// Whether a dotted version text is at least major.minor, each part taken
// as a whole number ("3.10" is after "3.9"); a text that does not start
// with a number is no version.
bool version_at_least(const std::string& text, int major, int minor);
// The folder of a program file's path, without its closing separator;
// empty for a bare name.
std::string program_folder(const std::string& program_path);

// The parameter file's header lines the data source reads.
inline constexpr char kDestinationHeader[] = "## Destination folder\n";
inline constexpr char kCheckFolderHeader[] =
    "## Folder where to move dst file it SHOULD BE on the same volume as dst folder\n";

}  // namespace ipm_link
