// The stand-in frame buffer: a regular file whose descriptors answer the two screen ioctls.
#pragma once

#include <cstdint>
#include <string>

namespace Oru::Testing {

// FakeFrameBuffer.cpp replaces ioctl: FBIOGET_VSCREENINFO and FBIOGET_FSCREENINFO on a
// descriptor of a regular file are answered from ORU_FAKE_FB ("xres yres bpp line_length";
// 800 480 32 3200 when unset), with smem_len the file's size; ORU_FAKE_FB_FAIL naming one
// of the two requests makes it fail with EINVAL. Every other call goes to the system's
// ioctl. Linked into a test binary, or preloaded (LD_PRELOAD) into a program under test.
struct FakeScreen
{
    uint32_t xres = 800;
    uint32_t yres = 480;
    uint32_t bitsPerPixel = 32;
    uint32_t lineLength = 3200;

    std::string ToEnvironment() const
    {
        return std::to_string(xres) + " " + std::to_string(yres) + " " + std::to_string(bitsPerPixel) + " " +
               std::to_string(lineLength);
    }
};

} // namespace Oru::Testing
