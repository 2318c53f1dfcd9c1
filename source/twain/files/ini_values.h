// Typed values in ini files: one value under a key, or one compound value
// under keys built from a prefix. A missing value counts as absent and a
// compound value is taken only when all its keys are present, so a damaged
// or old file never leaves half a value behind. Reads return 1 when found
// and leave the output untouched otherwise; writes report nothing.
#pragma once

#include <string>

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

int IniReadInt(int* out, const char* file, const char* section, const char* key);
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
