// soak_check: both ends of a long vantar-sim run.
//
//   soak_check input SEED FRAMES   writes FRAMES random input lines
//   soak_check check FRAMES        reads vantar-sim's output on stdin and
//                                  checks the match after every frame
//
// The check stops at the first broken promise with one line on stderr naming
// the frame, and exits 1; a run that never finishes a match also fails, since
// it would say nothing about the match's end.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/lcg.h"

namespace {

// Writes one line of x, y and a button mask per frame. For a given FRAMES the lines depend on SEED
// alone, so a failing run can be made again from its seed.
int writeInput(unsigned long long seed, long long frames)
{
    Lcg random{seed * 2654435761ull + 1};
    // Static because stdout goes on using the buffer after this function returns, until the
    // program exits.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    for (long long frame = 0; frame < frames; ++frame) {
        // Mostly the small movements of a hand, now and then a jump across
        // the screen (the window coming back to the front), rarely a cursor
        // at the far ends of the number range.
        int x, y;
        // Kinds 0 to 2 are the far ends, 3 to 9 a jump of up to 3000 from (400, 300) on each axis,
        // the rest a move of up to 40. At the far ends x and y are drawn separately, so INT_MIN +
        // 400 can meet INT_MAX.
        const int kind = random.between(0, 999);
        if (kind < 3) {
            const int extremes[] = {INT_MIN + 400, INT_MAX, -2000000000, 2000000000};
            x = extremes[random.between(0, 3)];
            y = extremes[random.between(0, 3)];
        } else {
            const int spread = kind < 10 ? 3000 : 40;
            x = 400 + random.between(-spread, spread);
            y = 300 + random.between(-spread, spread);
        }
        // The draws are separate and their bits are or-ed together: 1 is the button, 2 << 0 to 2
        // << 3 are 2, 4, 8 and 16, and 30 is the sum of those four.
        int mask = 0;
        if (random.between(0, 40) == 0) mask |= 1;                          // left button
        if (random.between(0, 30) == 0) mask |= 2 << random.between(0, 3);  // one arrow key
        if (random.between(0, 200) == 0) mask |= 30;                        // all four arrows
        if (std::printf("%d %d %d\n", x, y, mask) < 0) return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// One frame of vantar-sim's output.
struct Frame {
    // The fields stand in the order of the columns, and parseFrame reads them in that order.
    // racket[0] is the player's, at positive z, and racket[1] the computer's, at negative z.
    long long number;
    int playerScore, computerScore, phase;
    float diskX, diskZ, diskVx, diskVz;
    float racket[2][4];  // x, z, dx, dz
    int goalMouth;
    float cameraPitch;
    int phaseTimer;
    float cameraDistance;
};

// These values are also the indices of the table of allowed phase changes in Checker::frame.
constexpr int TitlePhase = 0, StartPhase = 1, PlayPhase = 2, GoalPhase = 3, MatchOverPhase = 4;

bool readInt(char** p, long long* value)
{
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old error would make a good
    // number fail.
    errno = 0;
    *value = std::strtoll(*p, &end, 10);
    if (end == *p || errno != 0) return false;
    *p = end;
    return true;
}

bool readInt(char** p, int* value)
{
    // Read wide first and then checked against the range of int: a plain cast would turn
    // 4294967296 into 0.
    long long wide = 0;
    if (!readInt(p, &wide) || wide < INT_MIN || wide > INT_MAX) return false;
    *value = static_cast<int>(wide);
    return true;
}

// Lets nan and inf through, which strtof accepts, and gives an infinity for a number too large;
// Checker::frame then rejects them as not finite.
bool readFloat(char** p, float* value)
{
    char* end = nullptr;
    *value = std::strtof(*p, &end);
    if (end == *p) return false;
    *p = end;
    return true;
}

bool parseFrame(char* line, Frame* f)
{
    char* p = line;
    bool ok = readInt(&p, &f->number) && readInt(&p, &f->playerScore) && readInt(&p, &f->computerScore) &&
              readInt(&p, &f->phase) && readFloat(&p, &f->diskX) && readFloat(&p, &f->diskZ) &&
              readFloat(&p, &f->diskVx) && readFloat(&p, &f->diskVz);
    for (int r = 0; ok && r < 2; ++r)
        for (int i = 0; ok && i < 4; ++i) ok = readFloat(&p, &f->racket[r][i]);
    ok = ok && readInt(&p, &f->goalMouth) && readFloat(&p, &f->cameraPitch) && readInt(&p, &f->phaseTimer) &&
         readFloat(&p, &f->cameraDistance);
    while (ok && (*p == ' ' || *p == '\n')) ++p;
    // Nothing but spaces and newlines may follow the twentieth column, so a line with an extra
    // column is malformed.
    return ok && *p == '\0';
}

// Holds what has to be remembered between lines. sound and frame return false at the first broken
// rule, with the reason left in problem, and check then stops.
struct Checker {
    long long frames = 0;
    long long matchesEnded = 0;
    long long goals = 0;
    long long sounds = 0;
    bool havePrevious = false;
    Frame previous{};
    long long matchOverFrames = 0;
    char problem[256] = "";

    bool fail(const char* what)
    {
        std::snprintf(problem, sizeof problem, "%s", what);
        return false;
    }

    bool sound(const char* line)
    {
        int slot = -1, volume = -1;
        char tail = 0;
        // The %c has to catch the newline, so trailing text or a line cut short counts as
        // malformed.
        if (std::sscanf(line, "sound %d %d%c", &slot, &volume, &tail) != 3 || tail != '\n')
            return fail("malformed sound line");
        if (slot == 0 && (volume < 61 || volume > 100)) return fail("impact volume outside 61 to 100");
        if (slot == 1 && volume != 100) return fail("goal sound not at volume 100");
        if (slot != 0 && slot != 1) return fail("sound slot neither 0 nor 1");
        ++sounds;
        return true;
    }

    bool frame(const Frame& f)
    {
        if (f.number != frames) return fail("frame numbers not consecutive from 0");
        const float reals[] = {f.diskX,          f.diskZ,        f.diskVx,       f.diskVz,       f.cameraPitch,
                               f.cameraDistance, f.racket[0][0], f.racket[0][1], f.racket[0][2], f.racket[0][3],
                               f.racket[1][0],   f.racket[1][1], f.racket[1][2], f.racket[1][3]};
        // Comes before the limits, since an ordered comparison with NaN is false and would let it
        // through them.
        for (float value : reals)
            if (!std::isfinite(value)) return fail("a NaN or an infinity in the match");
        if (f.phase < TitlePhase || f.phase > MatchOverPhase) return fail("unknown phase");
        if (f.goalMouth < 0 || f.goalMouth > 2) return fail("unknown goal mouth");
        if (f.goalMouth == 0 && (std::fabs(f.diskX) > 1.4200001f || std::fabs(f.diskZ) > 2.2f))
            return fail("disk outside its walls and not in a goal mouth");
        for (int r = 0; r < 2; ++r)
            if (std::fabs(f.racket[r][0]) > 1.4f || std::fabs(f.racket[r][1]) > 2.18f)
                return fail("racket outside the table's limits");
        if (f.racket[0][1] < 0.2f) return fail("player's racket over the centre line");
        if (f.racket[1][1] > -0.2f) return fail("computer's racket over the centre line");
        if (f.cameraPitch < 0.17453289f || f.cameraPitch > 1.5533427f || f.cameraDistance < 3.0f ||
            f.cameraDistance > 5.5f)
            return fail("camera outside its limits");
        if (f.playerScore < 0 || f.playerScore > 7 || f.computerScore < 0 || f.computerScore > 7)
            return fail("score outside 0 to 7");
        // A score of 7 may still stand on the title after a match; it is the change to StartPhase
        // that must bring 0 - 0.
        const bool won = f.playerScore == 7 || f.computerScore == 7;
        if (won && f.phase != MatchOverPhase && f.phase != TitlePhase) return fail("a match at 7 goes on");
        if (!won && f.phase == MatchOverPhase) return fail("match over before 7 goals");

        if (havePrevious) {
            const Frame& p = previous;
            const int scored = (f.playerScore - p.playerScore) + (f.computerScore - p.computerScore);
            const bool newMatch = p.phase == TitlePhase && f.phase == StartPhase;
            // Tested first because 7 - 3 turning into 0 - 0 is no falling score here. Falls are
            // tested before the sum, in which 3 - 2 becoming 4 - 1 would cancel to 0.
            if (newMatch) {
                if (f.playerScore != 0 || f.computerScore != 0) return fail("a new match does not start at 0 - 0");
            } else if (f.playerScore < p.playerScore || f.computerScore < p.computerScore) {
                return fail("a score went down within a match");
            } else if (scored > 1) {
                return fail("more than one goal in a frame");
            } else if (scored == 1) {
                if (p.phase != PlayPhase) return fail("a goal outside play");
                // A goal from 5 to 6 has to show GoalPhase in the same frame, and one from 6 to 7
                // MatchOverPhase.
                if (f.phase != (won ? MatchOverPhase : GoalPhase)) return fail("a goal not followed by its banner");
                ++goals;
            }
            if (p.phase == MatchOverPhase && f.phase != MatchOverPhase) {
                if (f.phase != TitlePhase) return fail("match over not followed by the title");
                // matchOverFrames still counts up to the previous frame here, as it is updated
                // only after these checks.
                if (matchOverFrames != 100) return fail("match over did not last 100 frames");
                ++matchesEnded;
            }
            const bool allowed[5][5] = {
                // to:  Title  Start  Play   Goal   MatchOver
                {true, true, false, false, false},  // from Title
                {false, true, true, false, false},  // from Start
                {false, false, true, true, true},   // from Play
                {false, false, true, true, false},  // from Goal
                {true, false, false, false, true},  // from MatchOver
            };
            if (!allowed[p.phase][f.phase]) return fail("a phase change the match does not make");
        }
        // The state moves on only when the checks above have passed, so after a bad frame the
        // counter still holds the number that frame should carry.
        matchOverFrames = f.phase == MatchOverPhase ? matchOverFrames + 1 : 0;
        previous = f;
        havePrevious = true;
        ++frames;
        return true;
    }
};

int check(long long expectedFrames)
{
    Checker checker;
    static char buffer[1 << 16];
    char line[1024];
    std::setvbuf(stdin, buffer, _IOFBF, sizeof buffer);
    while (std::fgets(line, sizeof line, stdin)) {
        bool ok;
        if (std::strncmp(line, "sound ", 6) == 0) {
            ok = checker.sound(line);
        } else {
            Frame f{};
            ok = parseFrame(line, &f) ? checker.frame(f) : checker.fail("malformed state line");
        }
        if (!ok) {
            std::fprintf(stderr, "soak_check: frame %lld: %s\n  %s", checker.frames, checker.problem, line);
            return 1;
        }
    }
    // Catches output that stops early, which breaks no rule frame by frame.
    if (checker.frames != expectedFrames) {
        std::fprintf(stderr, "soak_check: %lld frames, expected %lld\n", checker.frames, expectedFrames);
        return 1;
    }
    // A match counts as ended once the title follows it, so a run that stops on the last banner
    // does not count that match.
    if (checker.matchesEnded == 0 || checker.sounds == 0) {
        std::fprintf(stderr, "soak_check: no match was played to its end\n");
        return 1;
    }
    std::printf("%lld frames, %lld goals, %lld matches ended, %lld sounds\n", checker.frames, checker.goals,
                checker.matchesEnded, checker.sounds);
    return 0;
}

bool parseCount(const char* text, long long* value)
{
    char* end = nullptr;
    errno = 0;
    *value = std::strtoll(text, &end, 10);
    // *text rejects an empty string, for which end is at the terminator too; 12x fails on *end and
    // -1 on the sign.
    return *text && *end == '\0' && errno == 0 && *value >= 0;
}

}  // namespace

int main(int argc, char** argv)
{
    long long a = 0, b = 0;
    if (argc == 4 && std::strcmp(argv[1], "input") == 0 && parseCount(argv[2], &a) && parseCount(argv[3], &b))
        return writeInput(static_cast<unsigned long long>(a), b);
    if (argc == 3 && std::strcmp(argv[1], "check") == 0 && parseCount(argv[2], &a)) return check(a);
    std::fprintf(stderr, "usage: soak_check input SEED FRAMES | soak_check check FRAMES\n");
    // Exit code 2 marks wrong arguments, apart from the 1 of a failed run.
    return 2;
}
