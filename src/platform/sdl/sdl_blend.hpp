#pragma once
// Blending a picture of premultiplied colour onto 32-bit pixels (xRGB or ARGB), four
// pixels at a time where the processor allows. SDL's own blit of a texture with an
// alpha channel costs over a nanosecond for each see-through pixel; the interface's
// pictures are mostly see-through.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vb {

// dst = src + dst * (255 - src alpha) / 255, channel by channel, over `w` x `h`
// pixels; pitches in bytes.
void BlendPremultiplied(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int w, int h);
// One colour, of straight `r`, `g`, `b` and alpha `a`, blended over `w` x `h` pixels as
// SDL blends a shape of it.
void BlendColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a, uint32_t* dst, int dstPitch, int w, int h);
// One premultiplied colour blended over `n` pixels of a row, as BlendPremultiplied
// blends it.
void BlendPremultipliedColour(uint32_t src, uint32_t* dst, int n);

// A picture of premultiplied colour kept as runs of one colour along each row. Flat
// shapes make few runs: the picture takes a small part of its pixels' memory, and its
// draw reads no pixels, skipping clear runs and filling opaque ones.
class RunPicture {
public:
    // False, and nothing kept, when the picture needs more than `maxRuns` runs.
    bool Encode(const uint32_t* pixels, int pitch, int w, int h, size_t maxRuns);
    void Clear();
    bool empty() const { return rowStart_.empty(); }
    int width() const { return w_; }
    int height() const { return h_; }
    size_t runs() const { return runs_.size(); }
    // Blends the part of `w` x `h` pixels at (`sx`, `sy`) of the picture onto `dst`,
    // as BlendPremultiplied would blend the pixels themselves.
    void Draw(int sx, int sy, int w, int h, uint32_t* dst, int dstPitch) const;
    // The pixels again, `width()` to a row.
    void Decode(uint32_t* out) const;

private:
    struct Run {
        uint32_t colour;
        uint32_t length;
    };
    std::vector<Run> runs_;
    std::vector<uint32_t> rowStart_;  // each row's first run; one more at the end
    int w_ = 0, h_ = 0;
};

}  // namespace vb
