// The description of the game's font, apart from the rest of the resources
// so that a tool can lay out the game's texts without a device.
#include <cstddef>

#include "render/graphics_resources.h"

namespace {

// "MS Gothic" in Japanese, in code page 932.
const char gothicFaceName[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

}  // namespace

LOGFONT gameFontDescription(int height)
{
    LOGFONT description{};
    description.lfHeight = height;
    description.lfWeight = 500;        // FW_MEDIUM
    description.lfCharSet = 128;       // SHIFTJIS_CHARSET
    description.lfOutPrecision = 7;    // OUT_TT_ONLY_PRECIS
    description.lfClipPrecision = 0;   // CLIP_DEFAULT_PRECIS
    description.lfQuality = 1;         // DRAFT_QUALITY
    description.lfPitchAndFamily = 1;  // FIXED_PITCH, any family
    static_assert(sizeof gothicFaceName <= sizeof description.lfFaceName);
    for (std::size_t i = 0; i < sizeof gothicFaceName; ++i) description.lfFaceName[i] = gothicFaceName[i];
    return description;
}
