// make_icon: writes the game's desktop icon, the table seen from above: the
// two goals, the centre line and circle, both rackets and the disk in the
// colours of the game's textures. One list of shapes gives both the
// scalable picture and the PNG pictures at fixed sizes, so they always agree.
//
//   make_icon OUTPUT.svg
//   make_icon OUTPUT.png SIZE
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Colour {
    unsigned char r, g, b;
    bool none;
};

constexpr Colour noColour{0, 0, 0, true};

constexpr Colour hex(unsigned value)
{
    return Colour{static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                  static_cast<unsigned char>(value), false};
}

enum class ShapeKind { RoundedRect, Circle, Line };

// In the icon's 256-unit square. A rounded rectangle is x, y, width, height
// and corner radius; a circle is its centre x, y and radius; a line runs
// from x, y to x2, y2 and is only its stroke (square ends, as SVG draws it).
struct Shape {
    ShapeKind kind;
    double x, y, width, height, radius, x2, y2;
    Colour fill;
    Colour stroke;
    double strokeWidth;
};

constexpr double iconUnits = 256.0;

// The table is 3.2 x 4.76 inside its rails; drawn 40 units to the table unit,
// centred in the square.
double px(double x) { return 128.0 + x * 40.0; }
double py(double z) { return 128.0 + z * 40.0; }
double units(double length) { return length * 40.0; }

std::vector<Shape> iconShapes()
{
    auto rect = [](double x, double y, double w, double h, double rx, Colour fill) {
        return Shape{ShapeKind::RoundedRect, x, y, w, h, rx, 0, 0, fill, noColour, 0};
    };
    auto circle = [](double x, double y, double r, Colour fill, Colour stroke, double width) {
        return Shape{ShapeKind::Circle, x, y, 0, 0, r, 0, 0, fill, stroke, width};
    };
    return {
        rect(px(-1.75), py(-2.55), units(3.5), units(5.1), 14, hex(0x1c2430)),
        rect(px(-1.6), py(-2.38), units(3.2), units(4.76), 6, hex(0xe8eef4)),
        Shape{ShapeKind::Line, px(-1.6), py(0), 0, 0, 0, px(1.6), py(0), noColour, hex(0xd04040), 3},
        circle(px(0), py(0), units(0.5), noColour, hex(0x4070d0), 3),
        rect(px(-0.61), py(-2.55), units(1.22), units(0.17), 0, hex(0x303840)),
        rect(px(-0.61), py(2.38), units(1.22), units(0.17), 0, hex(0x303840)),
        circle(px(-0.4), py(1.5), units(0.2), hex(0xe04848), hex(0x801818), 3),
        circle(px(0.3), py(-1.6), units(0.2), hex(0x3868e0), hex(0x102880), 3),
        circle(px(0.15), py(0.55), units(0.18), hex(0x202020), hex(0xf0c020), 2),
    };
}

std::string svgColour(Colour c)
{
    if (c.none) {
        return "none";
    }
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

bool writeSvg(const std::vector<Shape>& shapes, std::FILE* out)
{
    std::fprintf(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    std::fprintf(out,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n");
    for (const Shape& s : shapes) {
        // A line is its stroke alone.
        std::string paint = s.kind == ShapeKind::Line ? "" : " fill=\"" + svgColour(s.fill) + "\"";
        if (!s.stroke.none) {
            char width[32];
            std::snprintf(width, sizeof width, "%g", s.strokeWidth);
            paint += " stroke=\"" + svgColour(s.stroke) + "\" stroke-width=\"" + width + "\"";
        }
        switch (s.kind) {
        case ShapeKind::RoundedRect:
            std::fprintf(out, "  <rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"", s.x, s.y, s.width,
                         s.height);
            if (s.radius > 0) {
                std::fprintf(out, " rx=\"%g\"", s.radius);
            }
            break;
        case ShapeKind::Circle:
            std::fprintf(out, "  <circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\"", s.x, s.y, s.radius);
            break;
        case ShapeKind::Line:
            std::fprintf(out, "  <line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"", s.x, s.y, s.x2, s.y2);
            break;
        }
        std::fprintf(out, "%s/>\n", paint.c_str());
    }
    std::fprintf(out, "</svg>\n");
    return !std::ferror(out);
}

// Signed distance from (x, y) to the shape's outline: negative inside.
double distance(const Shape& s, double x, double y)
{
    switch (s.kind) {
    case ShapeKind::RoundedRect: {
        double halfW = s.width / 2, halfH = s.height / 2;
        double qx = std::fabs(x - (s.x + halfW)) - (halfW - s.radius);
        double qy = std::fabs(y - (s.y + halfH)) - (halfH - s.radius);
        double outside = std::hypot(std::fmax(qx, 0.0), std::fmax(qy, 0.0));
        return outside + std::fmin(std::fmax(qx, qy), 0.0) - s.radius;
    }
    case ShapeKind::Circle: return std::hypot(x - s.x, y - s.y) - s.radius;
    case ShapeKind::Line: {
        // The stroke is a box along the line, half the stroke width to
        // either side of it.
        double dx = s.x2 - s.x, dy = s.y2 - s.y;
        double length = std::hypot(dx, dy);
        double along = ((x - s.x) * dx + (y - s.y) * dy) / length;
        double across = ((x - s.x) * dy - (y - s.y) * dx) / length;
        double qx = std::fabs(along - length / 2) - length / 2;
        double qy = std::fabs(across) - s.strokeWidth / 2;
        return std::hypot(std::fmax(qx, 0.0), std::fmax(qy, 0.0)) + std::fmin(std::fmax(qx, qy), 0.0);
    }
    }
    return 1;
}

// The shapes painted in order at one point; false where none covers it.
bool paintAt(const std::vector<Shape>& shapes, double x, double y, Colour& colour)
{
    bool covered = false;
    for (const Shape& s : shapes) {
        double d = distance(s, x, y);
        if (s.kind == ShapeKind::Line) {
            if (d <= 0) {
                colour = s.stroke;
                covered = true;
            }
            continue;
        }
        if (!s.fill.none && d <= 0) {
            colour = s.fill;
            covered = true;
        }
        if (!s.stroke.none && std::fabs(d) <= s.strokeWidth / 2) {
            colour = s.stroke;
            covered = true;
        }
    }
    return covered;
}

// RGBA rows, each pixel the mean of an 8 x 8 grid of points inside it.
std::vector<unsigned char> rasterise(const std::vector<Shape>& shapes, int size)
{
    constexpr int grid = 8;
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 4);
    double unitsPerPixel = iconUnits / size;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int i = 0; i < grid; ++i) {
                for (int j = 0; j < grid; ++j) {
                    Colour c{};
                    double x = (column + (j + 0.5) / grid) * unitsPerPixel;
                    double y = (row + (i + 0.5) / grid) * unitsPerPixel;
                    if (paintAt(shapes, x, y, c)) {
                        r += c.r;
                        g += c.g;
                        b += c.b;
                        ++covered;
                    }
                }
            }
            unsigned char* p = &pixels[(static_cast<size_t>(row) * size + column) * 4];
            if (covered > 0) {
                p[0] = static_cast<unsigned char>(std::lround(r / covered));
                p[1] = static_cast<unsigned char>(std::lround(g / covered));
                p[2] = static_cast<unsigned char>(std::lround(b / covered));
                p[3] = static_cast<unsigned char>(std::lround(255.0 * covered / (grid * grid)));
            }
        }
    }
    return pixels;
}

bool writePng(const std::vector<Shape>& shapes, int size, std::FILE* out)
{
    std::vector<unsigned char> pixels = rasterise(shapes, size);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < size; ++row) {
        png_write_row(png, &pixels[static_cast<size_t>(row) * size * 4]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool endsWith(const std::string& text, const char* tail)
{
    size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string path = argc >= 2 ? argv[1] : "";
    int size = argc == 3 ? std::atoi(argv[2]) : 0;
    bool svg = argc == 2 && endsWith(path, ".svg");
    bool png = argc == 3 && endsWith(path, ".png") && size > 0 && size <= 4096;
    if (!svg && !png) {
        std::fprintf(stderr, "usage: make_icon OUTPUT.svg | make_icon OUTPUT.png SIZE\n");
        return 2;
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        std::perror(path.c_str());
        return 1;
    }
    std::vector<Shape> shapes = iconShapes();
    bool written = svg ? writeSvg(shapes, out) : writePng(shapes, size, out);
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "make_icon: could not write %s\n", path.c_str());
        std::remove(path.c_str());
        return 1;
    }
    return 0;
}
