// Typed values in ini files: one value under a key, or one compound value
// under keys built from a prefix. A missing value counts as absent and a
// compound value is taken only when all its keys are present, so a damaged
// or old file never leaves half a value behind. Reads return 1 when found
// and leave the output untouched otherwise; writes report nothing.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/win/types.h"
#include "source/twain/common/scale_info.h"
#include "source/jobs/tone/color_balance.h"
#include "source/jobs/tone/dlg_curve.h"
#include "source/jobs/tone/hsl_adjust.h"
#include "source/jobs/tone/q_channel.h"
#include "source/twain/common/custom_values.h"
#include "source/twain/common/profile_info.h"

// The integer that stands for a missing key; a key holding it reads as
// missing too.
inline constexpr int kIniMissingInt = -32766;

// One parse of an ini file for a run of reads. While it lives, this
// thread's reads below of the same file name are answered from it instead
// of reading and parsing the file at every key, which made a long job list
// load in quadratic time. Writes still go to the file and are not seen by
// it, so it serves loads only. Snapshots nest; the innermost one of a name
// answers.
class IniSnapshot {
public:
    explicit IniSnapshot(const std::string& file);
    ~IniSnapshot();
    IniSnapshot(const IniSnapshot&) = delete;
    IniSnapshot& operator=(const IniSnapshot&) = delete;

    // The live snapshot of file on this thread, or null.
    static const IniSnapshot* of(const char* file);
    // The trimmed value of the first matching key, as the profile reads give it.
    const std::string* value(const char* section, const char* key) const;
    bool has_keys(const char* section) const;

private:
    std::string m_file;
    std::unordered_map<std::string, std::string> m_values;  // "section\nkey" in lower case
    std::unordered_set<std::string> m_sections;             // sections holding a key, lower case
    const IniSnapshot* m_outer;
};

// The text of a key (at most size - 1 characters), empty when missing.
std::string IniReadText(const char* file, const char* section, const char* key, DWORD size);
// True when the section holds at least one key.
bool IniHasKeys(const char* file, const char* section);

int IniReadInt(int* out, const char* file, const char* section, const char* key);
// An int taken only inside low..high. A value outside them sets *out to
// fallback and leaves a debug line naming the file, section, key and value,
// so a damaged file never carries a value no setting can have. 1 when a
// value in range was read.
int IniReadIntInRange(int* out, int fallback, int low, int high, const char* file, const char* section,
                      const char* key);
// The debug line of a value that was read and refused; what says which
// value and what was kept instead.
void IniReportRefused(const char* file, const char* section, const char* key, const std::string& what);
void IniWriteInt(int value, const char* file, const char* section, const char* key);
int IniReadFloat(float* out, const char* file, const char* section, const char* key);
void IniWriteFloat(float value, const char* file, const char* section, const char* key);
int IniReadPoint(POINT* out, const char* file, const char* section, const char* prefix);
void IniWritePoint(int x, int y, const char* file, const char* section, const char* prefix);
int IniReadRect(RECT* out, const char* file, const char* section, const char* prefix);
void IniWriteRect(RECT value, const char* file, const char* section, const char* prefix);
int IniReadString(std::string* out, const char* file, const char* section, const char* key);
void IniWriteString(const std::string& value, const char* file, const char* section,
                    const char* key);
int IniReadDeviceInfo(CProfileInfo* out, const char* file, const char* section,
                      const char* prefix);
void IniWriteDeviceInfo(const CProfileInfo& value, const char* file, const char* section,
                        const char* prefix);
int IniReadChannels(QChannel* out, const char* file, const char* section, const char* prefix);
void IniWriteChannels(const QChannel& value, const char* file, const char* section,
                      const char* prefix);
int IniReadCustom(CCustomValues* out, const char* file, const char* section, const char* prefix);
void IniWriteCustom(const CCustomValues& value, const char* file, const char* section,
                    const char* prefix);
int IniReadHsl(CHslAdjust* out, const char* file, const char* section, const char* prefix);
void IniWriteHsl(const CHslAdjust& value, const char* file, const char* section,
                 const char* prefix);
int IniReadColorBalance(CColorBalance* out, const char* file, const char* section,
                        const char* prefix);
void IniWriteColorBalance(const CColorBalance& value, const char* file, const char* section,
                          const char* prefix);
int IniReadCurve(CDlgCurve* out, const char* file, const char* section, const char* prefix);
void IniWriteCurve(const CDlgCurve& value, const char* file, const char* section,
                   const char* prefix);
int IniReadOutputSize(CScaleInfo* out, const char* file, const char* section,
                      const char* prefix);
void IniWriteOutputSize(const CScaleInfo& value, const char* file, const char* section,
                        const char* prefix);
