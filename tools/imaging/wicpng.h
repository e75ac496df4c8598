// PNG writer for the Win32 tools: the one place where Windows code writes PNG, through the
// platform's own imaging encoder.
//
//   WicPng_WriteBgra(path, pixels, width, height, stride, alphaMode)
//     pixels   32-bit pixels, top row first, bytes B, G, R, A in each pixel
//     stride   bytes from one row to the next (at least width * 4)
//     alpha    WicPng_Opaque ignores the fourth byte and writes an opaque image (what a
//              GDI capture needs: GDI leaves that byte undefined); WicPng_KeepAlpha
//              writes it as the alpha channel.
//   Returns 1 when the whole file was written, 0 otherwise (bad arguments or an encoder
//   failure); a failed call leaves no file behind at PATH.
//
// COM may or may not be initialised on the calling thread, in either apartment: the
// function joins whatever is there and undoes only what it did itself.
#ifndef DUSKMERE_WICPNG_H
#define DUSKMERE_WICPNG_H

enum WicPng_AlphaMode {
    WicPng_Opaque = 0,
    WicPng_KeepAlpha = 1,
};

int WicPng_WriteBgra(const char* path, const void* pixels, int width, int height, int stride,
                     WicPng_AlphaMode alphaMode);

#endif
