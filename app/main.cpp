// The entry point: the whole program runs in WinMain. --help and --version
// answer as Linux users expect; --record, --replay and --trace name the
// files of a match journal and a trace; --host and --join CODE play a friend
// through the relay --relay names. Any other argument that begins with
// '-' is refused, so that a mistyped option never goes unnoticed; plain
// arguments are ignored (a desktop launcher may pass a file), as is
// everything after "--".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/desktop_start.h"
#include "app/first_frames_warm_up.h"
#include "app/game_journal.h"
#include "app/main_loop.h"
#include "app/networked_match.h"
#include "platform/process_signals.h"
#include "platform/window_system.h"
#include "render/graphics_layer.h"
#include "render/graphics_resources.h"
#include "sound/sound_effects.h"

namespace {

constexpr int ShowDefault = 10;  // the show command a launcher passes

const char* const UsageLine = "usage: vantar [--record FILE] [--replay FILE] [--trace FILE]\n";

// After the usage line.
const char* const HelpText =
    "       vantar --host | --join CODE [--relay nats://HOST:PORT] [--input-delay TICKS]\n"
    "       vantar --help | --version\n"
    "VANTAR, a small 3D table game against the computer: strike the sliding disk\n"
    "into the computer's goal; the first side to 7 goals wins. Or play a friend on\n"
    "another machine, through a NATS relay.\n"
    "\n"
    "At start the game asks whether to play full screen (Return: yes, Escape: no).\n"
    "  left mouse button   start a match on the title screen\n"
    "  mouse               move your racket\n"
    "  Up, Down            raise or lower the camera\n"
    "  Left, Right         move the camera nearer or farther\n"
    "  Escape              quit\n"
    "A game pad plays too: the south button (A, Cross) starts, the left stick\n"
    "moves your racket, the right stick or the arrows move the camera, Start\n"
    "or Back quits.\n"
    "\n"
    "  --record FILE   write a journal of the match to FILE: the seed, then the\n"
    "                  cursor and the inputs of every tick\n"
    "  --replay FILE   play the journal in FILE instead of the mouse and keyboard;\n"
    "                  Escape ends it early, the game ends at the journal's end\n"
    "  --trace FILE    write the match state after every tick to FILE, as\n"
    "                  vantar-sim prints it (with either option, or alone)\n"
    "\n"
    "  --host          open a room on the relay and play whoever joins it: the room\n"
    "                  code is on the title screen and printed as \"vantar: room CODE\"\n"
    "  --join CODE     join the room CODE that a friend's game opened\n"
    "  --relay nats://HOST:PORT\n"
    "                  the relay both games use (default " VANTAR_DEFAULT_RELAY
    ")\n"
    "  --input-delay TICKS\n"
    "                  ticks between your mouse and your racket in a match over\n"
    "                  the network, 0 to 30 (default 2, 40 ms)\n"
    "                  In such a match your racket is the near one on your screen;\n"
    "                  the match starts when both players have pressed the left\n"
    "                  button. --record and --trace then write the whole match,\n"
    "                  both players' inputs, the same on both machines.\n"
    "\n"
    "Arguments that are not options are ignored.\n"
    "The game reads its meshes, textures, sounds and (on Windows and in the\n"
    "browser) its font from ./data/: on Linux in the working directory, where\n"
    "the installed command starts it; on Windows beside vantar.exe.\n";

// What start-up loads right after the screen-mode prompt, besides the
// OpenGL driver the window layer loads itself: the sound library with its
// decoders, and the two fonts' glyphs (fontconfig's configuration with them).
void warmUpForStartUp()
{
    preloadSoundLibrary();
    prepareFont(gameFontDescription(SmallFontHeight));
    prepareFont(gameFontDescription(LargeFontHeight));
}

// One line saying what is wrong with the command line, then the usage.
int badUsage(const std::string& what)
{
    std::fprintf(stderr, "vantar: %s (see --help)\n%s", what.c_str(), UsageLine);
    return ExitBadUsage;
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
    NetOptions net{NetRole::None, nullptr, DefaultRelayAddress, VANTAR_VERSION, DefaultInputDelay};
    bool relayGiven = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0) break;  // the rest are plain arguments
        // "/?" as Windows programs take it.
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0 ||
            std::strcmp(argument, "/?") == 0)
            return answer(UsageLine) && answer(HelpText) ? ExitNormal : ExitFailure;
        if (std::strcmp(argument, "--version") == 0)
            return answer("vantar " VANTAR_VERSION "\n") ? ExitNormal : ExitFailure;
        if (std::strcmp(argument, "--host") == 0) {
            if (net.role != NetRole::None) return badUsage("--host and --join: give one of them");
            net.role = NetRole::Host;
            continue;
        }
        if (std::strcmp(argument, "--join") == 0 || std::strcmp(argument, "--relay") == 0 ||
            std::strcmp(argument, "--input-delay") == 0) {
            if (i + 1 >= argc) return badUsage(std::string(argument) + " needs a value");
            const char* value = argv[++i];
            if (std::strcmp(argument, "--join") == 0) {
                if (net.role != NetRole::None) return badUsage("--host and --join: give one of them");
                char code[RoomCodeCapacity];
                if (!readRoomCode(value, code))
                    return badUsage("--join takes a room code: " + std::to_string(RoomCodeShortest) + " to " +
                                    std::to_string(RoomCodeLongest) + " of the letters and digits " + RoomCodeAlphabet);
                net.role = NetRole::Guest;
                net.roomCode = value;
            } else if (std::strcmp(argument, "--relay") == 0) {
                net.relayAddress = value;
                relayGiven = true;
            } else {
                long long delay = 0;
                if (!parseWholeNumber(value, 0, MaxInputDelay, &delay))
                    return badUsage("--input-delay takes a whole number of ticks from 0 to " +
                                    std::to_string(MaxInputDelay));
                net.inputDelay = static_cast<int>(delay);
            }
            continue;
        }
        const char** file = std::strcmp(argument, "--record") == 0   ? &journal.recordPath
                            : std::strcmp(argument, "--replay") == 0 ? &journal.replayPath
                            : std::strcmp(argument, "--trace") == 0  ? &journal.tracePath
                                                                     : nullptr;
        if (!file) {
            if (argument[0] != '-') continue;
            // "--record=FILE" names an option we know, in a form we do not take.
            const std::string option(argument, std::strcspn(argument, "="));
            if (option.size() < std::strlen(argument) &&
                (option == "--record" || option == "--replay" || option == "--trace"))
                return badUsage("'" + std::string(argument) + "': the file goes in the next argument, as in " + option +
                                " FILE");
            return badUsage("unknown option '" + std::string(argument) + "'");
        }
        if (i + 1 >= argc) return badUsage(std::string(argument) + " needs a file name");
        *file = argv[++i];
    }
    if (net.role != NetRole::None && journal.replayPath)
        return badUsage("--replay watches a match already played: not with --host or --join");
    if (net.role == NetRole::None && relayGiven) return badUsage("--relay is for --host or --join");
    journal.networked = net.role != NetRole::None;
    const int opened = openGameJournal(journal);
    if (opened != ExitNormal) return opened;
    if (net.role != NetRole::None) {
        const int started = startNetworkedMatch(net);
        if (started != ExitNormal) return started;
    }
    enterDataFolder();
    setUnreadableDataListener(showUnreadableData);
    setPromptWarmUp(warmUpForStartUp);
    if (firstFramesWarmUpHelps()) setPromptWarmUpFrames(drawFirstFramesForWarmUp);
    int status = WinMain(nullptr, nullptr, "", ShowDefault);
    endNetworkedMatch();
    if (status == ExitNormal && networkedMatch.endAtMs >= 0) status = networkedMatch.exitStatus;
    if (!closeGameJournal()) status = ExitFailure;
    // Asked to end at the prompt: nothing was started that needs an ending,
    // while the warm-up may be building the first frames' code, which the
    // exit's wait for it would sit out (5 s once on a loaded machine).
    if (endRequest() && gameWindow == NoWindow) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
