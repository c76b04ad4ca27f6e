// The bench page composed with libvips, the way its own documentation would have it: each picture
// through vips_thumbnail with shrink-on-load to its exact size on the page (a crop extracted from
// a shrink-on-load decode, then resized), the turned picture given an alpha band, rotated and
// composited, the others inserted into a white page, one JPEG save at the library's default.
// usage: vips_page OUT.jpg PAGE_W PAGE_H {PATH X Y W H ANGLE CROP_L CROP_T CROP_W CROP_H}...
// (CROP_W 0: no crop). Exit 0 when the page was written.
#include <vips/vips.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// One owned reference; libvips counts references through GObject.
struct Ref {
    VipsImage* image = nullptr;
    ~Ref() { reset(); }
    void reset(VipsImage* next = nullptr)
    {
        if (image)
            g_object_unref(image);
        image = next;
    }
};

bool placePicture(Ref& page, const char* path, int x, int y, int w, int h, double angle, int cl, int ct, int cw, int ch)
{
    Ref picture;
    if (cw > 0) {
        // Shrink on load by the largest power of two that keeps the crop at least w x h.
        int shrink = 8;
        while (shrink > 1 && (cw / shrink < w || ch / shrink < h))
            shrink /= 2;
        Ref decoded, part;
        if (vips_jpegload(path, &decoded.image, "shrink", shrink, nullptr) ||
            vips_extract_area(decoded.image, &part.image, cl / shrink, ct / shrink, cw / shrink, ch / shrink,
                              nullptr) ||
            vips_resize(part.image, &picture.image, double(w) / (cw / shrink), "vscale", double(h) / (ch / shrink),
                        nullptr))
            return false;
    } else if (vips_thumbnail(path, &picture.image, w, "height", h, "size", VIPS_SIZE_FORCE, nullptr)) {
        return false;
    }
    Ref placed;
    if (angle != 0) {
        Ref alpha, turned;
        VipsArrayDouble* clear = vips_array_double_newv(4, 0.0, 0.0, 0.0, 0.0);
        // vips turns clockwise; the page's angles turn counter-clockwise.
        const bool failed = vips_bandjoin_const1(picture.image, &alpha.image, 255, nullptr) ||
                            vips_rotate(alpha.image, &turned.image, -angle, "background", clear, nullptr);
        vips_area_unref(VIPS_AREA(clear));
        if (failed)
            return false;
        const int ox = x + w / 2 - turned.image->Xsize / 2, oy = y + h / 2 - turned.image->Ysize / 2;
        if (vips_composite2(page.image, turned.image, &placed.image, VIPS_BLEND_MODE_OVER, "x", ox, "y", oy, nullptr))
            return false;
        Ref flat, cast;
        if (vips_extract_band(placed.image, &flat.image, 0, "n", 3, nullptr) ||
            vips_cast_uchar(flat.image, &cast.image, nullptr))
            return false;
        placed.reset(cast.image); // the composite's reference is given back, not overwritten
        cast.image = nullptr;
    } else if (vips_insert(page.image, picture.image, &placed.image, x, y, nullptr)) {
        return false;
    }
    page.reset(placed.image);
    placed.image = nullptr;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (VIPS_INIT(argv[0]) || argc < 4 || (argc - 4) % 10 != 0)
        return 2;
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    Ref black, page;
    if (vips_black(&black.image, w, h, "bands", 3, nullptr) || vips_invert(black.image, &page.image, nullptr))
        return 1;
    for (int i = 4; i < argc; i += 10) {
        if (!placePicture(page, argv[i], std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3]),
                          std::atoi(argv[i + 4]), std::atof(argv[i + 5]), std::atoi(argv[i + 6]),
                          std::atoi(argv[i + 7]), std::atoi(argv[i + 8]), std::atoi(argv[i + 9]))) {
            std::fprintf(stderr, "vips_page: %s\n", vips_error_buffer());
            return 1;
        }
    }
    const int saved = vips_jpegsave(page.image, argv[1], nullptr);
    vips_shutdown();
    return saved ? 1 : 0;
}
