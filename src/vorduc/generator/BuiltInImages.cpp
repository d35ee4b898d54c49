// Writes the built-in icon and screen tables (icons_c, screens_c) from placeholder artwork:
// each icon shows its name in a small pixel font, highlighted icons inverted.
#include "vorduc/Crc.h"
#include "vorduc/ExportImageDataC.h"
#include "vorduc/IconType.h"

#include <sys/stat.h>

#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Oru::DevireController::Vorduc::ExportImage::DataC;

// 2018-02-16 08:01:20 UTC, the time stamp of every built-in picture.
constexpr uint32_t pictureTime = 0x5a868fd0;

// Glyphs of 3 × 5 pixels, one text of five rows each ('#' lit).
const char* Glyph(char c)
{
    // Each string is read as row * 3 + column, so it must have exactly 15 characters: 'A' is
    // ".#.", "#.#", "###", "#.#", "#.#". The blank has to stay the last entry, because Glyph falls
    // back to it.
    static const struct
    {
        char c;
        const char* rows;
    } glyphs[] = {
        {'A', ".#.#.#####.##.#"}, {'B', "##.#.###.#.###."}, {'C', ".###..#..#...##"}, {'D', "##.#.##.##.###."},
        {'E', "####..##.#..###"}, {'F', "####..##.#..#.."}, {'G', ".###..#.##.#.##"}, {'H', "#.##.#####.##.#"},
        {'I', "###.#..#..#.###"}, {'J', "..#..#..##.#.#."}, {'K', "#.##.###.#.##.#"}, {'L', "#..#..#..#..###"},
        {'M', "#.########.##.#"}, {'N', "##.#.##.##.##.#"}, {'O', ".#.#.##.##.#.#."}, {'P', "##.#.###.#..#.."},
        {'Q', ".#.#.##.###..##"}, {'R', "##.#.###.#.##.#"}, {'S', ".###...#...###."}, {'T', "###.#..#..#..#."},
        {'U', "#.##.##.##.####"}, {'V', "#.##.##.##.#.#."}, {'W', "#.##.########.#"}, {'X', "#.##.#.#.#.##.#"},
        {'Y', "#.##.#.#..#..#."}, {'Z', "###..#.#.#..###"}, {'0', "####.##.##.####"}, {'1', ".#.##..#..#.###"},
        {'2', "##...#.#.#..###"}, {'3', "##...#.#...###."}, {'4', "#.##.####..#..#"}, {'5', "####..##...###."},
        {'6', ".###..####.####"}, {'7', "###..#.#..#..#."}, {'8', "####.#####.####"}, {'9', "####.####..###."},
        {'_', "............###"}, {' ', "..............."},
    };
    // Lower-case letters share the capitals' glyphs.
    const char upper = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (const auto& glyph : glyphs)
        if (glyph.c == upper)
            return glyph.rows;
    // A character without a glyph is drawn as a blank and still takes up its place in the text.
    return glyphs[sizeof glyphs / sizeof glyphs[0] - 1].rows;
}

// A 4-bit picture of width × height pixels, two pixels a byte, left pixel in the high nibble.
class Canvas
{
public:
    // Multiplying by 0x11 puts the level in both nibbles, so 15 becomes 0xFF. The width must be
    // even, as a row takes width / 2 bytes: 48 × 16 pixels need 384 bytes, 256 × 64 need 8192.
    Canvas(int width, int height, uint8_t level)
        : _width(width), _height(height), _bytes(static_cast<std::size_t>(width / 2 * height), level * 0x11)
    {
    }

    void Set(int x, int y, uint8_t level)
    {
        // Pixels outside the picture are dropped, which lets Text draw names that are too wide
        // without writing past the buffer.
        if (x < 0 || y < 0 || x >= _width || y >= _height)
            return;
        // On a 48-pixel canvas, x = 5 and y = 2 give byte 2 * 24 + 2 = 50, and the odd x selects
        // its low nibble. The other nibble is kept. Levels must stay within 0 to 15, or an odd
        // pixel would spill into its left neighbour.
        uint8_t& byte = _bytes[static_cast<std::size_t>(y * (_width / 2) + x / 2)];
        byte = x % 2 == 0 ? static_cast<uint8_t>((byte & 0x0F) | level << 4)
                          : static_cast<uint8_t>((byte & 0xF0) | level);
    }

    // The text centred on the row y, each glyph pixel a square of `scale`.
    void Text(const std::string& text, int y, int scale, uint8_t level)
    {
        // Three glyph columns and one blank column, all scaled.
        const int advance = 4 * scale;
        // The gap after the last character is not counted. "SCREEN 2" at scale 5 is 8 * 20 - 5 =
        // 155 pixels wide and starts at (256 - 155) / 2 = 50. At scale 1 an icon holds 12
        // characters (47 pixels); from 13 on, x starts below zero and both ends are clipped.
        int x = (_width - (advance * static_cast<int>(text.size()) - scale)) / 2;
        for (const char c : text) {
            const char* rows = Glyph(c);
            for (int row = 0; row < 5; ++row)
                for (int column = 0; column < 3; ++column)
                    if (rows[row * 3 + column] == '#')
                        Square(x + column * scale, y + row * scale, scale, level);
            x += advance;
        }
    }

    void Square(int x, int y, int size, uint8_t level)
    {
        for (int dy = 0; dy < size; ++dy)
            for (int dx = 0; dx < size; ++dx)
                Set(x + dx, y + dy, level);
    }

    void Frame(uint8_t level)
    {
        for (int x = 0; x < _width; ++x) {
            Set(x, 0, level);
            Set(x, _height - 1, level);
        }
        for (int y = 0; y < _height; ++y) {
            Set(0, y, level);
            Set(_width - 1, y, level);
        }
    }

    // The reference lasts only as long as the canvas; the drawing functions return a vector by
    // value, so the pixels are copied before a temporary canvas goes.
    const std::vector<uint8_t>& Bytes() const { return _bytes; }

private:
    int _width;
    int _height;
    std::vector<uint8_t> _bytes;
};

std::vector<uint8_t> DrawIcon(const std::string& name)
{
    if (name == "empty" || name == "BLACK")
        return Canvas(48, 16, 0).Bytes();
    if (name == "WHITE")
        return Canvas(48, 16, 15).Bytes();
    // Must be tested before the suffix is looked at, or it would be drawn as the word "empty" on a
    // bright ground instead of a bare frame.
    if (name == "empty_Selected") {
        Canvas canvas(48, 16, 0);
        canvas.Frame(15);
        return canvas.Bytes();
    }
    const std::string suffix = "_Selected";
    // The strict size comparison keeps compare's start position valid and leaves at least one
    // character of text once the suffix is removed.
    const bool selected =
        name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    const std::string text = selected ? name.substr(0, name.size() - suffix.size()) : name;
    Canvas canvas(48, 16, selected ? 15 : 0);
    // Five glyph rows starting at row 5 fill rows 5 to 9, about the middle of the 16.
    canvas.Text(text, 5, 1, selected ? 0 : 15);
    // A dim mark in each corner.
    for (const auto& [x, y] : {std::pair{0, 0}, {47, 0}, {0, 15}, {47, 15}})
        canvas.Set(x, y, 2);
    return canvas.Bytes();
}

// Screen 0 is black, 1 is white, 2 shows the gray bars, and any other number gets the ramp
// picture.
std::vector<uint8_t> DrawScreen(int screen)
{
    if (screen == 0)
        return Canvas(256, 64, 0).Bytes();
    if (screen == 1)
        return Canvas(256, 64, 15).Bytes();
    Canvas canvas(256, 64, 0);
    if (screen == 2) {
        // Sixteen gray bars over the title.
        for (int level = 0; level < 16; ++level)
            for (int x = 0; x < 16; ++x)
                for (int y = 0; y < 28; ++y)
                    canvas.Set(level * 16 + x, y, static_cast<uint8_t>(level));
        // At scale 5 the title is 25 rows high and fills rows 34 to 58, clear of the bars that end
        // at row 27.
        canvas.Text("SCREEN 2", 34, 5, 15);
    } else {
        // A diagonal ramp behind a dark title band.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 256; ++x)
                canvas.Set(x, y, static_cast<uint8_t>(((x + y) / 20) % 16));
        for (int y = 14; y < 50; ++y)
            for (int x = 40; x < 216; ++x)
                canvas.Set(x, y, 0);
        // The title fills rows 22 to 41, centred in the band of rows 14 to 49.
        canvas.Text("SCREEN 3", 22, 4, 15);
    }
    return canvas.Bytes();
}

// The record entry of the info table, as the tool's converter writes it.
void Entry(std::ostream& info, int width, int height, int type, uint16_t crc, const std::string& name)
{
    // setw applies only to the next value, so the checksum alone is padded: 0x2f is written as
    // 0x002f. The base stays set on the stream, hence the std::dec at the start and again before
    // the name.
    info << "    { " << std::dec << width << ", " << height << ", 4, " << type << ", 0x" << std::hex
         << std::nouppercase << std::setw(4) << std::setfill('0') << crc << ", 0x" << pictureTime << std::dec
         << "},  // " << name << '\n';
}

bool WriteIcons(const std::string& directory)
{
    std::ofstream data;
    std::ofstream info;
    DataC::Open(directory, "Icon", 48, data, info);
    bool ok = data.good() && info.good();
    // Walking the types in order keeps the include lines and the info entries in the same
    // sequence, with each entry at the position of its type value.
    for (int type = 0; type < IconTypeHelper::Count; ++type) {
        const std::string name = IconTypeHelper::ToString(static_cast<IconType>(type));
        const std::vector<uint8_t> pixels = DrawIcon(name);
        // Save stands before `&& ok`, so the remaining icons are still written after one has
        // failed. The name is appended directly, so `directory` must end with a slash.
        ok = DataC::Save((directory + name + ".c").c_str(), pixels) && ok;
        data << "#include \"" << name << ".c\"\n";
        Entry(info, 48, 16, type, crc_continouscalc(0, pixels.data(), static_cast<uint16_t>(pixels.size())), name);
    }
    ok = data.good() && info.good() && ok;
    DataC::Close("Icon", 16, data, info);
    return ok;
}

bool WriteScreens(const std::string& directory)
{
    std::ofstream data;
    std::ofstream info;
    DataC::Open(directory, "Screen", 256, data, info);
    bool ok = data.good() && info.good();
    for (int screen = 0; screen < 4; ++screen) {
        const std::string name = "screen" + std::to_string(screen);
        const std::vector<uint8_t> pixels = DrawScreen(screen);
        ok = DataC::Save((directory + name + ".c").c_str(), pixels, 256, 64, 128) && ok;
        data << "#include \"" << name << ".c\"\n";
        Entry(info, 256, 64, screen, crc_continouscalc(0, pixels.data(), 4096), name);
    }
    ok = data.good() && info.good() && ok;
    DataC::Close("Screen", 64, data, info);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: vorduc-builtin-images DIRECTORY\n"
                     "writes DIRECTORY/icons_c and DIRECTORY/screens_c\n";
        return 2;
    }
    const std::string root = std::string(argv[1]) + "/";
    const std::string icons = root + "icons_c/";
    const std::string screens = root + "screens_c/";
    // The results are not checked, because the folders may exist from an earlier run. mkdir
    // creates one level only, so DIRECTORY itself must already exist.
    mkdir(icons.c_str(), 0755);
    mkdir(screens.c_str(), 0755);
    // A failure with the icons skips the screens; either failure ends with status 1, while wrong
    // usage ends with 2.
    if (!WriteIcons(icons) || !WriteScreens(screens)) {
        std::cerr << "cannot write the tables under " << root << '\n';
        return 1;
    }
    return 0;
}
