/*
 * Turns a text into switches by searching it for each word; a null text, as from an unset
 * variable, counts as empty.
 */
#include "render/gl/gl_reference_path.h"

#include <cstdlib>
#include <string>

ReferencePath referencePathOf(const char* asked)
{
    std::string words = asked != nullptr ? asked : "";
    auto has = [&words](const char* word) {
        return words.find(word) != std::string::npos || words.find("all") != std::string::npos;
    };
    // Filled by position, so the order must follow ReferencePath's fields: "repeat" sets
    // drawCache.
    return ReferencePath{has("shaders"), has("copy"),  has("clear"),  has("blend"),
                         has("blit"),    has("scale"), has("repeat"), has("surface")};
}

ReferencePath referencePathFromEnvironment() { return referencePathOf(std::getenv("VANTAR_GL_PREVIOUS")); }
