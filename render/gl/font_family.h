// Font lookup for the OpenGL backend's text (gl_font.cpp): the file of the
// face whose family is exactly `family`, ignoring case. How fonts are found
// is the platform's: font_family_fontconfig.cpp asks fontconfig for the
// installed faces, font_family_none.cpp knows the one face the browser's
// page and the Windows folder ship in their data.
#pragma once

#include <string>

bool findFamily(const char* family, std::string* file);
// The data file the game's texts take their face from, for the line that
// says it could not be read; null where the face is the desktop's own.
const char* gameFontSource();
