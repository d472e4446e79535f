#pragma once
// Blending a picture of premultiplied colour onto 32-bit pixels (xRGB or ARGB), four
// pixels at a time where the processor allows. SDL's own blit of a texture with an
// alpha channel costs over a nanosecond for each see-through pixel; the interface's
// pictures are mostly see-through.
#include <cstdint>

namespace vb {

// dst = src + dst * (255 - src alpha) / 255, channel by channel, over `w` x `h`
// pixels; pitches in bytes.
void BlendPremultiplied(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h);
// One colour, of straight `r`, `g`, `b` and alpha `a`, blended over `w` x `h` pixels as
// SDL blends a shape of it.
void BlendColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t* dst, int dstPitch, int w, int h);

}  // namespace vb
