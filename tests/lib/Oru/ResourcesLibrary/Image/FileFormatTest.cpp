// The image file format table and the format of a path's extension.
#include "Oru/ResourcesLibrary/Image/FileFormat.h"

#include <gtest/gtest.h>

#include <string>

using Oru::ResourcesLibrary::Image::FileFormat;
using Oru::ResourcesLibrary::Image::FileFormatHelper;

namespace {

struct FileFormatRow
{
    FileFormat format;
    const char* name;
    const char* extension;
    const char* suffix;
};

const FileFormatRow fileFormatTable[] = {
    {FileFormat::None, "None", "", ""},
    {FileFormat::Raw, "Raw", ".raw", ".%d.%d.%s.ub"},
    {FileFormat::Yuv, "Yuv", ".yuv", ".%d.%d.%s"},
    {FileFormat::PlanarYuv, "PlanarYuv", ".planar.yuv", ".%d.%d.%s"},
    {FileFormat::Mono, "Mono", ".gray", ""},
    {FileFormat::Bmp, "Bmp", ".bmp", ""},
    {FileFormat::Jpeg, "Jpeg", ".jpg", ""},
    {FileFormat::Png, "Png", ".png", ""},
    {FileFormat::Pbm, "Pbm", ".pbm", ""},
    {FileFormat::Pgm, "Pgm", ".pgm", ""},
    {FileFormat::Ppm, "Ppm", ".ppm", ""},
    {FileFormat::Ascii, "Ascii", ".txt", ""},
    {FileFormat::Hpp, "Hpp", ".hpp", ""},
    {FileFormat::C, "C", ".c", ""},
    {FileFormat::Qt, "Qt", ".auto", ""},
    {FileFormat::Bars, "Bars", ".bar", ""},
    {FileFormat::BarsWithText, "BarsWithText", ".rec", ""},
};

} // namespace

// Catches a wrong or shifted entry.
TEST(FileFormatTest, EveryFormatHasItsNameExtensionAndSuffix)
{
    for (const FileFormatRow& row : fileFormatTable) {
        EXPECT_STREQ(row.name, FileFormatHelper::GetString(static_cast<unsigned>(row.format)));
        EXPECT_STREQ(row.extension, FileFormatHelper::GetExtension(row.format)) << row.name;
        EXPECT_STREQ(row.suffix, FileFormatHelper::GetSuffix(row.format)) << row.name;
    }
}

// Catches a lookup that reads past the table.
TEST(FileFormatTest, ValuesBeyondTheTableAreNone)
{
    for (unsigned value : {17u, 100u, 0xFFFFFFFFu}) {
        EXPECT_STREQ("None", FileFormatHelper::GetString(value)) << value;
        EXPECT_STREQ("", FileFormatHelper::GetExtension(static_cast<FileFormat>(value))) << value;
        EXPECT_STREQ("", FileFormatHelper::GetSuffix(static_cast<FileFormat>(value))) << value;
    }
}

// Catches a lookup that takes the first dot, respects letter case, compares whole table
// extensions, searches in another order, or takes a dot in a folder name.
TEST(FileFormatTest, GetFromExtension)
{
    const std::pair<const char*, FileFormat> cases[] = {
        {"", FileFormat::None},
        {"picture", FileFormat::None},
        {"/tmp/picture", FileFormat::None},
        {"picture.bmp", FileFormat::Bmp},
        {"/tmp/screens/picture.BMP", FileFormat::Bmp},
        {"picture.Png", FileFormat::Png},
        {"icons.hpp", FileFormat::Hpp},
        {"icons.c", FileFormat::C},
        {"icons.C", FileFormat::C},
        {"frame.raw", FileFormat::Raw},
        {"frame.gray", FileFormat::Mono},
        {"photo.jpg", FileFormat::Jpeg},
        {"image.pbm", FileFormat::Pbm},
        {"image.pgm", FileFormat::Pgm},
        {"image.ppm", FileFormat::Ppm},
        {"image.txt", FileFormat::Ascii},
        {"image.auto", FileFormat::Qt},
        {"bars.bar", FileFormat::Bars},
        {"bars.rec", FileFormat::BarsWithText},
        // Only the text after the last dot counts.
        {"frame.planar.yuv", FileFormat::Yuv},
        {"archive.bmp.png", FileFormat::Png},
        // A beginning of a table extension selects the first entry that begins with it.
        {"picture.b", FileFormat::Bmp},
        {"photo.jp", FileFormat::Jpeg},
        {"frame.p", FileFormat::PlanarYuv},
        {"frame.planar", FileFormat::PlanarYuv},
        {"image.pg", FileFormat::Pgm},
        {"bars.ba", FileFormat::Bars},
        {"bars.r", FileFormat::Raw},
        // Longer than every table extension it begins with.
        {"source.cpp", FileFormat::None},
        {"photo.jpeg", FileFormat::None},
        {"picture.bmpx", FileFormat::None},
        {"picture.tiff", FileFormat::None},
        // A lone dot, two dots at the end, a dot only in a folder name.
        {"picture.", FileFormat::None},
        {".", FileFormat::None},
        {"picture..", FileFormat::None},
        {"/tmp/shots.d/picture", FileFormat::None},
        {"shots.bmp/picture", FileFormat::None},
        {"./picture", FileFormat::None},
        // A name that is only an extension.
        {".bmp", FileFormat::Bmp},
    };
    for (const auto& [path, format] : cases)
        EXPECT_EQ(format, FileFormatHelper::GetFromExtension(path))
            << path << " gave " << FileFormatHelper::GetString(static_cast<unsigned>(FileFormatHelper::GetFromExtension(path)));
}
