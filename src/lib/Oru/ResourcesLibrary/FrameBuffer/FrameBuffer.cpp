// Frame-buffer access over fbdev: screen information, capture, display and text printers.
#include "Oru/ResourcesLibrary/FrameBuffer/FrameBuffer.h"

#include "Oru/ResourcesLibrary/Image/Input.h"
#include "Oru/ResourcesLibrary/Image/Output.h"
#include "Oru/ResourcesLibrary/ResourcesLibraryException.h"
#include "Oru/Wy/Core/Exception.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace Oru::ResourcesLibrary {

using Image::FileFormat;
using Image::ImageFormat;
using Image::ImageFormatHelper;
using Image::ImageInfo;

namespace {

// Unmaps on every way out of an operation.
class Mapping
{
public:
    // Maps `length` bytes from the start of the device. A failure is not thrown here: the caller
    // has to test IsValid() before it uses Address().
    Mapping(int fd, size_t length, int protection) : _length(length)
    {
        // MAP_SHARED makes writes reach the device memory; a private mapping would change only
        // this process's own copy.
        _address = mmap(nullptr, length, protection, MAP_SHARED, fd, 0);
    }
    ~Mapping()
    {
        // A failed mapping holds MAP_FAILED, which must not be handed to munmap.
        if (IsValid())
            munmap(_address, _length);
    }
    // A copy would unmap the same address range a second time.
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    // mmap reports failure with MAP_FAILED, which is not null, so a null test would miss it.
    bool IsValid() const { return _address != MAP_FAILED; }
    void* Address() const { return _address; }

private:
    void* _address;
    size_t _length;
};

// Takes the error number as an argument because calls made since the failure, such as printing,
// may have changed errno.
[[noreturn]] void ThrowIoctl(const char* name, int error)
{
    throw ResourcesLibraryException(ORU_SOURCE_INFO, std::string("ioctl ") + name + ": " + std::strerror(error));
}

} // namespace

namespace {

// The device of `path`, else of FRAMEBUFFER, else /dev/fb0.
const char* DevicePath(const char* path)
{
    // The environment is asked only when no path is given. A variable that is set but empty is
    // used as it is, without falling back to /dev/fb0.
    if (!path) {
        path = std::getenv("FRAMEBUFFER");
        if (!path)
            path = "/dev/fb0";
    }
    return path;
}

} // namespace

int openFB(const char* path, int flags)
{
    // Resolved before the open so that the message names the device really tried, even when the
    // caller passed null.
    path = DevicePath(path);
    // O_CLOEXEC keeps the descriptor from leaking into programs started with exec.
    const int fd = open(path, flags | O_CLOEXEC);
    if (fd < 0) {
        // Kept for the caller past the report.
        const int error = errno;
        std::fprintf(stderr, "open %s: %s\n", path, std::strerror(error));
        errno = error;
    }
    return fd;
}

int closeFB(int fd)
{
    return close(fd);
}

namespace {

// One screen-information request; a failure is reported on standard error and raised.
template <class Info>
int QueryScreenInfo(int fd, unsigned long request, const char* name, Info* info)
{
    // The template serves both request kinds; `request` and the type of `info` have to match,
    // since ioctl itself checks neither.
    if (ioctl(fd, request, info) != 0) {
        // Copied at once, because fprintf may overwrite errno before ThrowIoctl builds its text.
        const int error = errno;
        std::fprintf(stderr, "ioctl %s: %s\n", name, std::strerror(error));
        ThrowIoctl(name, error);
    }
    // Zero is the only value ever returned, as failures leave by exception; callers in this class
    // therefore ignore the result.
    return 0;
}

} // namespace

int getVarScreenInfo(int fd, fb_var_screeninfo* info)
{
    return QueryScreenInfo(fd, FBIOGET_VSCREENINFO, "FBIOGET_VSCREENINFO", info);
}

int getFixScreenInfo(int fd, fb_fix_screeninfo* info)
{
    return QueryScreenInfo(fd, FBIOGET_FSCREENINFO, "FBIOGET_FSCREENINFO", info);
}

// Prints the bit position and then the width: offset 16 with length 8 gives "16 8bits".
std::ostream& operator<<(std::ostream& out, const fb_bitfield& field)
{
    return out << field.offset << ' ' << field.length << "bits";
}

void PrintMask(std::ostream& out, const fb_var_screeninfo& info)
{
    out << "red: " << info.red << "\ngreen: " << info.green << "\nblue: " << info.blue;
}

void PrintInfo(std::ostream& out, const fb_var_screeninfo& info)
{
    // std::hex stays set on the stream, so std::dec follows each hexadecimal value; otherwise
    // later numbers, here and in the caller's output, would print in base 16.
    out << std::dec << "mode:" << info.vmode << ' ' << info.xres << 'x' << info.yres << ' ' << info.bits_per_pixel
        << "bpp offset:" << info.xoffset << ',' << info.yoffset << " 0x" << std::hex << info.colorspace << std::dec
        << " colorspace\n";
    PrintMask(out, info);
}

void PrintInfo(std::ostream& out, const fb_fix_screeninfo& info)
{
    // The id is a fixed-size array that may be filled to its last byte without a terminator, so
    // strnlen bounds the read.
    const std::string id(info.id, strnlen(info.id, sizeof info.id));
    out << std::dec << "id:'" << id << "' type:" << info.type << " 0x" << std::hex << info.smem_start << std::dec << ' '
        << info.smem_len << " bytes stride:" << info.line_length << '\n'
        << "physical:0x" << std::hex << info.mmio_start << std::dec << ' ' << info.mmio_len << " bytes"
        << " visual:0x" << std::hex << info.visual << " accel:0x" << info.accel << " caps:0x" << info.capabilities
        << std::dec;
}

int PrintInfo()
{
    const int fd = openFB(nullptr, O_RDONLY);
    if (fd < 0)
        return -1;
    fb_var_screeninfo info{};
    getVarScreenInfo(fd, &info);
    PrintInfo(std::cout, info);
    std::cout << '\n';
    // The result is that of the close: 0 on success, -1 on failure.
    return closeFB(fd);
}

// A failed open does not throw. The object is still built, with _fd at -1 and the cause in
// _openError, and the first operation raises it through CheckOpen.
FrameBuffer::FrameBuffer(const char* path, int flags) : _fd(openFB(path, flags)), _map(nullptr), _owner(true)
{
    // openFB puts errno back after its report, so it still holds the open's error here. DevicePath
    // is asked again to name the same device.
    if (_fd < 0)
        _openError = std::string("open ") + DevicePath(path) + ": " + std::strerror(errno);
}

FrameBuffer::~FrameBuffer()
{
    Close();
}

// Called first by the operations that use the device. After Close() on a device that had opened,
// _openError is empty, so this passes and the following ioctl on -1 raises instead.
void FrameBuffer::CheckOpen() const
{
    // The open's cause, not the "Bad file descriptor" of the call on -1 that would follow.
    if (_fd < 0 && !_openError.empty())
        throw ResourcesLibraryException(ORU_SOURCE_INFO, _openError);
}

// May be called repeatedly: _fd becomes -1 after the first close, so the destructor does not close
// a number the system may have given to another file. _fd is a plain int, so no operation may be
// running on another thread meanwhile.
void FrameBuffer::Close()
{
    if (_owner && _fd != -1) {
        closeFB(_fd);
        _fd = -1;
    }
}

// Describes the visible resolution with a stride computed from the width. The device's own line
// length is not compared here; CaptureInfo and Display do that.
ImageInfo FrameBuffer::Info() const
{
    CheckOpen();
    fb_var_screeninfo var{};
    fb_fix_screeninfo fix{};
    getVarScreenInfo(_fd, &var);
    getFixScreenInfo(_fd, &fix);
    ImageInfo info(ImageFormat::Bgra);
    info.width = static_cast<int32_t>(var.xres);
    info.height = static_cast<int32_t>(var.yres);
    info.stride = info.GetStride(info.width);
    info.topDown = 1;
    return info;
}

ImageInfo FrameBuffer::CaptureInfo(const fb_var_screeninfo& var, const fb_fix_screeninfo& fix)
{
    // Depth 32 is fixed to Bgra; other depths take whatever format GetFormat assigns to that
    // number of bits.
    const ImageFormat format =
        var.bits_per_pixel == 32 ? ImageFormat::Bgra : ImageFormatHelper::GetFormat(var.bits_per_pixel);
    ImageInfo info(format);
    info.width = static_cast<int32_t>(var.xres);
    info.height = static_cast<int32_t>(var.yres);
    info.stride = info.GetStride(info.width);
    info.topDown = 1;
    const uint32_t stride = fix.line_length;
    // The encoders step through the memory by info's stride. A device that pads its lines beyond
    // it fails here, as its rows would otherwise come out sheared.
    PRECONDITION(stride == info.Stride());
    // Widened to 64 bits before multiplying, so the product cannot wrap and slip under the
    // capacity. With 1080 lines of 7680 bytes it is 8294400.
    const uint64_t size = uint64_t{var.yres} * fix.line_length;
    const uint64_t capacity = fix.smem_len;
    // Save and Compress map smem_len bytes, so this keeps the encoder's reads inside the mapping.
    PRECONDITION(size <= capacity);
    return info;
}

bool FrameBuffer::Save(const std::string& filePath, FileFormat format)
{
    // The path is not a pattern: a '%' in it must not reach the numbered naming.
    const auto output = Image::Output::Create(format, "", "%04u");
    // Checked before the device is touched, so a format without a writer costs no mapping.
    PRECONDITION(output);
    CheckOpen();
    fb_var_screeninfo var{};
    fb_fix_screeninfo fix{};
    getVarScreenInfo(_fd, &var);
    getFixScreenInfo(_fd, &fix);
    const Mapping mapping(_fd, fix.smem_len, PROT_READ);
    if (!mapping.IsValid()) {
        std::perror("mmap");
        return false;
    }
    _map = mapping.Address();
    // Runs with the mapping already in place; if a precondition raises, the destructor of
    // `mapping` still unmaps it.
    const ImageInfo info = CaptureInfo(var, fix);
    output->Save(filePath.c_str(), info, mapping.Address());
    return true;
}

// Takes the same steps as Save, but a failed mapping is thrown, since an empty vector already has
// a meaning of its own.
std::vector<uint8_t> FrameBuffer::Compress(FileFormat format)
{
    const auto output = Image::Output::Create(format, "", "%04u");
    PRECONDITION(output);
    CheckOpen();
    fb_var_screeninfo var{};
    fb_fix_screeninfo fix{};
    getVarScreenInfo(_fd, &var);
    getFixScreenInfo(_fd, &fix);
    const Mapping mapping(_fd, fix.smem_len, PROT_READ);
    if (!mapping.IsValid())
        throw ResourcesLibraryException(ORU_SOURCE_INFO, "cannot read framebuffer");
    _map = mapping.Address();
    const ImageInfo info = CaptureInfo(var, fix);
    return output->Compress(info, mapping.Address());
}

// Nothing is scaled or converted: `info` must match the screen's width, height and line length, or
// a precondition fails before anything is mapped. `data` must hold height times stride bytes.
void FrameBuffer::Display(const ImageInfo& info, const void* data)
{
    CheckOpen();
    fb_var_screeninfo var{};
    fb_fix_screeninfo fix{};
    getVarScreenInfo(_fd, &var);
    getFixScreenInfo(_fd, &fix);
    const int32_t width = static_cast<int32_t>(var.xres);
    const int32_t height = static_cast<int32_t>(var.yres);
    PRECONDITION(info.HasDimensions(width, height));
    const uint32_t stride = fix.line_length;
    // With equal strides one memcpy can move the whole picture; otherwise it would need copying
    // row by row.
    PRECONDITION(stride == info.Stride());
    const uint64_t size = uint64_t{var.yres} * fix.line_length;
    const uint64_t capacity = fix.smem_len;
    PRECONDITION(size <= capacity);
    // Only the visible bytes are mapped, not all of smem_len. A shared writable mapping needs a
    // descriptor opened with O_RDWR, so the constructor's flags decide whether this works.
    const Mapping mapping(_fd, static_cast<size_t>(size), PROT_WRITE);
    if (!mapping.IsValid())
        throw ResourcesLibraryException(ORU_SOURCE_INFO, "cannot open framebuffer");
    _map = mapping.Address();
    std::memcpy(mapping.Address(), data, static_cast<size_t>(size));
}

void FrameBuffer::Display(const std::string& filePath)
{
    const auto input = Image::Input::Create(filePath.c_str());
    PRECONDITION(input);
    const Image::MutableImage loaded = input->Load(filePath);
    const bool image = !loaded.IsEmpty();
    PRECONDITION(image);
    Display(loaded.Info(), loaded.GetLine(0));
}

} // namespace Oru::ResourcesLibrary
