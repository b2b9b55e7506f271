// The entry point: the whole program runs in WinMain. --help and --version
// answer as Linux users expect; every other argument is ignored.
#include <cstdio>
#include <cstring>

#include "app/main_loop.h"

namespace {

constexpr int ShowDefault = 10;  // the show command a launcher passes

const char* const HelpText =
    "usage: vantar [--help | --version]\n"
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
    "The game reads its meshes, textures and sounds from ./data/ in the working\n"
    "directory; the installed command starts it in its data folder.\n";

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(HelpText, stdout);
            return std::fflush(stdout) == 0 ? ExitNormal : ExitFailure;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("vantar " VANTAR_VERSION);
            return std::fflush(stdout) == 0 ? ExitNormal : ExitFailure;
        }
    }
    return WinMain(nullptr, nullptr, "", ShowDefault);
}
