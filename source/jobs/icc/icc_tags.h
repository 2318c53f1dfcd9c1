// Texts of a profile's tags in the three text types profiles carry: the
// version-2 text description ('desc'), the version-4 multi-localised
// Unicode ('mluc', its first record) and plain text ('text'). The profile
// library answers its tag queries with these; CIccProfile's own description
// pointers stay version-2 only.
#pragma once

#include <cstdint>
#include <string>

#include "source/jobs/icc/icc_profile.h"

namespace icc {

// At most 255 characters of the tag's text; empty when the tag is missing,
// of another type, or damaged. Characters outside ASCII keep their low byte,
// as a narrow reading of a Unicode text does.
std::string tag_text(const CIccProfile& profile, uint32_t tag_signature);

// The same over a tag's bytes, for tests and the fuzz target.
std::string tag_text(const uint8_t* data, uint32_t size);

inline constexpr size_t kMaxText = 255;

}  // namespace icc
