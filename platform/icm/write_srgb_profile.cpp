// Build tool: writes Little CMS's sRGB profile to the path given, so the
// system folder's colour directory holds the display profile that colour
// matching converts previews to.
#include <lcms2.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_srgb_profile <file>\n");
        return 2;
    }
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (!profile)
        return 1;
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "sRGB Color Space Profile");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    cmsSetProfileVersion(profile, 2.1);
    const bool ok = cmsSaveProfileToFile(profile, argv[1]);
    cmsCloseProfile(profile);
    return ok ? 0 : 1;
}
