// The entry point: the whole program runs in WinMain. --help and --version
// answer as Linux users expect; --record, --replay and --trace name the
// files of a match journal and a trace; every other argument is ignored.
#include <cstdio>
#include <cstring>

#include "app/first_frames_warm_up.h"
#include "app/game_journal.h"
#include "app/main_loop.h"
#include "platform/window_system.h"
#include "render/gl_font.h"
#include "render/graphics_resources.h"
#include "sound/sound_effects.h"

namespace {

constexpr int ShowDefault = 10;  // the show command a launcher passes

const char* const HelpText =
    "usage: vantar [--record FILE] [--replay FILE] [--trace FILE]\n"
    "       vantar --help | --version\n"
    "VANTAR, a small 3D table game against the computer: strike the sliding disk\n"
    "into the computer's goal; the first side to 7 goals wins.\n"
    "\n"
    "At start the game asks whether to play full screen (Return: yes, Escape: no).\n"
    "  left mouse button   start a match on the title screen\n"
    "  mouse               move your racket\n"
    "  Up, Down            raise or lower the camera\n"
    "  Left, Right         move the camera nearer or farther\n"
    "  Escape              quit\n"
    "\n"
    "  --record FILE   write a journal of the match to FILE: the seed, then the\n"
    "                  cursor and the inputs of every tick\n"
    "  --replay FILE   play the journal in FILE instead of the mouse and keyboard;\n"
    "                  Escape ends it early, the game ends at the journal's end\n"
    "  --trace FILE    write the match state after every tick to FILE, as\n"
    "                  vantar-sim prints it (with either option, or alone)\n"
    "\n"
    "The game reads its meshes, textures and sounds from ./data/ in the working\n"
    "directory; the installed command starts it in its data folder.\n";

// What start-up loads right after the screen-mode prompt, besides the
// OpenGL driver the window layer loads itself: the sound library with its
// decoders, and the two fonts' glyphs (fontconfig's configuration with them).
void warmUpForStartUp()
{
    preloadSoundLibrary();
    prepareFontAtlas(gameFontDescription(SmallFontHeight));
    prepareFontAtlas(gameFontDescription(LargeFontHeight));
}

bool answer(const char* text)
{
    std::fputs(text, stdout);
    return std::fflush(stdout) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    JournalOptions journal{};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return answer(HelpText) ? ExitNormal : ExitFailure;
        if (std::strcmp(argv[i], "--version") == 0)
            return answer("vantar " VANTAR_VERSION "\n") ? ExitNormal : ExitFailure;
        const char** file = std::strcmp(argv[i], "--record") == 0   ? &journal.recordPath
                            : std::strcmp(argv[i], "--replay") == 0 ? &journal.replayPath
                            : std::strcmp(argv[i], "--trace") == 0  ? &journal.tracePath
                                                                     : nullptr;
        if (!file) continue;
        if (i + 1 >= argc) {
            std::fprintf(stderr, "vantar: %s needs a file name (see --help)\n", argv[i]);
            return ExitBadUsage;
        }
        *file = argv[++i];
    }
    const int opened = openGameJournal(journal);
    if (opened != ExitNormal) return opened;
    setPromptWarmUp(warmUpForStartUp);
    setPromptWarmUpFrames(drawFirstFramesForWarmUp);
    int status = WinMain(nullptr, nullptr, "", ShowDefault);
    if (!closeGameJournal()) status = ExitFailure;
    return status;
}
