// make_sounds FOLDER: writes the game's two sounds, kako.wav and kago.wav,
// into FOLDER (the repository's data/ for the committed files).
#include <cstdio>
#include <string>

#include "tools/sound_synth.h"
#include "tools/wave_file.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        const char* name;
        WaveData wave;
    } sounds[] = {{"kako.wav", synthesiseHit()}, {"kago.wav", synthesiseGoal()}};
    for (const auto& sound : sounds) {
        const std::string path = folder + "/" + sound.name;
        if (!writeWaveFile(path, sound.wave)) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
