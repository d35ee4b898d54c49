// An ioctl that answers the frame-buffer screen requests for regular files (see FakeFrameBuffer.h).
#include <dlfcn.h>
#include <linux/fb.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using IoctlFunction = int (*)(int, unsigned long, ...);

// Writes size only when it returns true. A failed fstat counts as not regular, so a bad descriptor
// goes on to the system's ioctl, which reports the error.
bool IsRegularFile(int fd, off_t& size)
{
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    size = status.st_size;
    return true;
}

// Reads the environment on each call, so a test can switch the failure on and off between two
// requests.
bool Fails(const char* request)
{
    const char* failing = std::getenv("ORU_FAKE_FB_FAIL");
    return failing && std::strcmp(failing, request) == 0;
}

// The defaults are stored first because sscanf fills only what it can parse: "1024 600" gives 1024
// by 600 and keeps 32 bits and a line length of 3200.
void Geometry(unsigned& xres, unsigned& yres, unsigned& bits, unsigned& lineLength)
{
    xres = 800;
    yres = 480;
    bits = 32;
    lineLength = 3200;
    if (const char* text = std::getenv("ORU_FAKE_FB"))
        std::sscanf(text, "%u %u %u %u", &xres, &yres, &bits, &lineLength);
}

} // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);

    off_t size = 0;
    if ((request == FBIOGET_VSCREENINFO || request == FBIOGET_FSCREENINFO) && IsRegularFile(fd, size)) {
        unsigned xres, yres, bits, lineLength;
        Geometry(xres, yres, bits, lineLength);
        if (request == FBIOGET_VSCREENINFO) {
            if (Fails("FBIOGET_VSCREENINFO")) {
                errno = EINVAL;
                return -1;
            }
            auto* info = static_cast<fb_var_screeninfo*>(argument);
            std::memset(info, 0, sizeof *info);
            info->xres = info->xres_virtual = xres;
            info->yres = info->yres_virtual = yres;
            info->bits_per_pixel = bits;
            // Each triple is offset, length and msb_right: red takes bits 16 to 23, green 8 to 15,
            // blue 0 to 7. The layout is fixed and not derived from bits.
            info->red = {16, 8, 0};
            info->green = {8, 8, 0};
            info->blue = {0, 8, 0};
            return 0;
        }
        if (Fails("FBIOGET_FSCREENINFO")) {
            errno = EINVAL;
            return -1;
        }
        auto* info = static_cast<fb_fix_screeninfo*>(argument);
        std::memset(info, 0, sizeof *info);
        std::strncpy(info->id, "fake fb", sizeof info->id);
        // Taken from the file, not computed from the geometry: covering the default screen takes
        // 480 * 3200 = 1536000 bytes.
        info->smem_len = static_cast<uint32_t>(size);
        info->line_length = lineLength;
        info->visual = FB_VISUAL_TRUECOLOR;
        return 0;
    }
    // RTLD_NEXT finds the next ioctl in the lookup order after this one; calling ioctl by name
    // here would recurse. The static limits the lookup to the first forwarded call.
    static const auto system = reinterpret_cast<IoctlFunction>(dlsym(RTLD_NEXT, "ioctl"));
    return system(fd, request, argument);
}
