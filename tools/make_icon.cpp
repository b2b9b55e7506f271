// make_icon: writes the game's desktop icon, a scalable picture of the table
// seen from above: the two goals, the centre line, both rackets and the disk
// in the colours of the game's textures.
//
//   make_icon OUTPUT.svg
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUTPUT.svg\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    // The table is 3.2 x 4.76 inside its rails; drawn 40 units to the table
    // unit, centred in a 256-unit square.
    const double scale = 40.0;
    const double centreX = 128.0, centreY = 128.0;
    auto px = [&](double x) { return centreX + x * scale; };
    auto py = [&](double z) { return centreY + z * scale; };
    std::fprintf(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    std::fprintf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n");
    std::fprintf(out, "  <rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" rx=\"14\" fill=\"#1c2430\"/>\n",
                 px(-1.75), py(-2.55), 3.5 * scale, 5.1 * scale);
    std::fprintf(out, "  <rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" rx=\"6\" fill=\"#e8eef4\"/>\n",
                 px(-1.6), py(-2.38), 3.2 * scale, 4.76 * scale);
    std::fprintf(out, "  <line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#d04040\" stroke-width=\"3\"/>\n",
                 px(-1.6), py(0), px(1.6), py(0));
    std::fprintf(out, "  <circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"none\" stroke=\"#4070d0\" stroke-width=\"3\"/>\n",
                 px(0), py(0), 0.5 * scale);
    for (int end = -1; end <= 1; end += 2) {
        std::fprintf(out, "  <rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#303840\"/>\n",
                     px(-0.61), end < 0 ? py(-2.55) : py(2.38), 1.22 * scale, 0.17 * scale);
    }
    std::fprintf(out, "  <circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"#e04848\" stroke=\"#801818\" stroke-width=\"3\"/>\n",
                 px(-0.4), py(1.5), 0.2 * scale);
    std::fprintf(out, "  <circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"#3868e0\" stroke=\"#102880\" stroke-width=\"3\"/>\n",
                 px(0.3), py(-1.6), 0.2 * scale);
    std::fprintf(out, "  <circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"#202020\" stroke=\"#f0c020\" stroke-width=\"2\"/>\n",
                 px(0.15), py(0.55), 0.18 * scale);
    std::fprintf(out, "</svg>\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
