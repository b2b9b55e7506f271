#include "render/gl/font_family.h"

#include <strings.h>

namespace {

const char* const FontFile = "./data/fonts/DejaVuSansMono.ttf";

}  // namespace

// The browser has no installed fonts, and Windows none of ours: the page and
// the Windows folder ship the one face in their data.
bool findFamily(const char* family, std::string* file)
{
    if (strcasecmp(family, "DejaVu Sans Mono") != 0) return false;
    *file = FontFile;
    return true;
}

const char* gameFontSource() { return FontFile; }
