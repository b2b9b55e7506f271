#include "render/gl/font_family.h"

#include <strings.h>

// The browser has no installed fonts, and Windows none of ours: the page and
// the Windows folder ship the one face in their data.
bool findFamily(const char* family, std::string* file) {
    if (strcasecmp(family, "DejaVu Sans Mono") != 0) return false;
    *file = "./data/fonts/DejaVuSansMono.ttf";
    return true;
}
