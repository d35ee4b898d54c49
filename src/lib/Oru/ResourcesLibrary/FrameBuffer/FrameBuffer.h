// The Linux frame-buffer device: its screen information, captures and display.
#pragma once

#include "Oru/ResourcesLibrary/Image/FileFormat.h"
#include "Oru/ResourcesLibrary/Image/ImageInfo.h"

#include <linux/fb.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace Oru::ResourcesLibrary {

// Opens `path`, or the device named by FRAMEBUFFER, else "/dev/fb0", when it is null; -1
// with a message on standard error when that fails.
int openFB(const char* path, int flags);
int closeFB(int fd);
// Raise ResourcesLibraryException with the ioctl's name and the system's error text.
int getVarScreenInfo(int fd, fb_var_screeninfo* info);
int getFixScreenInfo(int fd, fb_fix_screeninfo* info);

std::ostream& operator<<(std::ostream& out, const fb_bitfield& field);
void PrintMask(std::ostream& out, const fb_var_screeninfo& info);
void PrintInfo(std::ostream& out, const fb_var_screeninfo& info);
void PrintInfo(std::ostream& out, const fb_fix_screeninfo& info);
// The default device's variable information on standard output; -1 when it cannot be opened.
int PrintInfo();

// Every operation reads the screen information again and maps the device memory only for
// its own duration, unmapping its own mapping; so operations may run on several threads
// at once. It holds no lock.
class FrameBuffer
{
public:
    FrameBuffer(const char* path, int flags);
    ~FrameBuffer();
    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    void Close();
    // The screen as Bgra, whatever its depth.
    Image::ImageInfo Info() const;
    // Writes the screen into a file in `format`; a path without extension gets the
    // format's. A failed mapping is reported on standard error, writes nothing and gives false.
    bool Save(const std::string& filePath, Image::FileFormat format);
    // The screen encoded in memory; empty for writers that encode to files only.
    std::vector<uint8_t> Compress(Image::FileFormat format);
    // Copies a buffer of the screen's geometry onto the screen.
    void Display(const Image::ImageInfo& info, const void* data);
    void Display(const std::string& filePath);

private:
    // The capture geometry, checked against the device's line length and memory size.
    static Image::ImageInfo CaptureInfo(const fb_var_screeninfo& var, const fb_fix_screeninfo& fix);
    // Throws the open's failure ("open /dev/fb0: No such file or directory") when the device did not open.
    void CheckOpen() const;

    int _fd;
    // Empty unless the constructor's open failed.
    std::string _openError;
    // The latest mapping, recorded only; operations on several threads unmap their own.
    std::atomic<void*> _map;
    bool _owner;
};

} // namespace Oru::ResourcesLibrary
