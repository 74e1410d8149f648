#pragma once
// The bridge between bitmaps (straight alpha, bytes B, G, R, A for BGRA32) and cairo image
// surfaces (premultiplied alpha in native-endian 32-bit words). Every byte that crosses goes
// through these two functions, so colours and alpha come out the same on both sides.
//
// Thread rule: reentrant; bitmap and surface belong to the calling thread.

class LBitmap;
class LWaitHandler;
typedef struct _cairo_surface cairo_surface_t;

// The bitmap becomes a BGRA32 copy of the surface with straight alpha. Surfaces of 32-bit
// colour with or without alpha are copied; every other image-surface format (A8, A1, RGB16,
// RGB30, ...) is first drawn onto transparent black. 0 done, 1 cancelled by the handler (asked
// before each band of rows; rows not reached keep what the memory held), 2 for a missing or
// failed surface, one that is not an image surface, or a bitmap that cannot be allocated.
// The handler may be null.
int LSetBitmapFromSurface(LWaitHandler* handler, LBitmap& bitmap, cairo_surface_t* surface);

// A new image surface (the caller destroys it) made from a bitmap of formats 0 to 6, converted
// and premultiplied; with ignoreAlpha, or for formats without alpha, an opaque RGB24 surface.
// Null for an empty bitmap, Raw4 and Raw8 bitmaps, or when memory cannot be had.
cairo_surface_t* LCreateSurfaceFromBitmap(const LBitmap& bitmap, bool ignoreAlpha);

// In place over BGRA32 rows: straight to premultiplied colour and back. Pixels with alpha 0
// become transparent black; alpha 255 leaves a pixel as it is.
void LPremultiplyBitmap(LBitmap& bitmap);
void LUnpremultiplyBitmap(LBitmap& bitmap);
