#include "render/gl/font_family.h"

#include <fontconfig/fontconfig.h>

// The installed face whose family is exactly `family` (ignoring case).
bool findFamily(const char* family, std::string* file)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool found = false;
    if (match != nullptr) {
        FcChar8* name = nullptr;
        for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            found = FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0;
        FcChar8* path = nullptr;
        if (found && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            *file = reinterpret_cast<const char*>(path);
        else found = false;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// The desktop's fonts are the desktop's: a face it lacks is not one of the
// game's files.
const char* gameFontSource() { return nullptr; }
