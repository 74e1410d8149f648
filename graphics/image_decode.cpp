/*
 * Recognises image data by its leading bytes and decodes it into a BGRA32 bitmap, and writes such
 * bitmaps back as PNG. LDecodeImageFile reads a whole file into memory, LDecodeImageBytes picks
 * the decoder, and the icon decoders choose one entry and pass it on to the PNG or bitmap decoder.
 * The PNG and JPEG libraries report errors by longjmp, so each has a job function that holds the
 * setjmp and an outer function that creates and destroys the library objects. Picture dimensions
 * are checked against the pixel limit before the target bitmap is created, and a failed decode
 * leaves that bitmap reset.
 */
#include "graphics/image_decode.h"

#include <fcntl.h>
// jpeglib.h needs FILE declared before it.
#include <algorithm>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/files/file_lock.h"
#include "foundation/threads/wait_handler.h"

namespace {

// Zero has to remain the success value, because callers in other files compare the result with 0.
constexpr int kDone = 0;
constexpr int kCancelled = 1;
constexpr int kRefused = 2;

// Reads byte by byte, so the position needs no alignment and the host's byte order does not
// matter. No bounds are checked here; callers compare the size first.
inline uint32_t Le16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before its shift, since a byte of 0x80 or more shifted by 24
// would not fit a signed int.
inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Big-endian order is what icns entry lengths and the PNG header fields use.
inline uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}

// Limiting each side to 31 bits keeps w x h below 2^62, so the product cannot wrap, and lets the
// sides be cast to int32_t later. A zero side is refused.
bool WithinLimit(uint64_t w, uint64_t h, uint64_t maxPixels) {
  return w > 0 && h > 0 && w <= 0x7FFFFFFF && h <= 0x7FFFFFFF && w * h <= maxPixels;
}

// Makes the bitmap a BGRA32 image of w x h; false when memory cannot be had.
bool MakeTarget(LBitmap& bitmap, uint32_t w, uint32_t h) {
  bitmap.Create(static_cast<int32_t>(w), static_cast<int32_t>(h), kPixelBGRA32);
  return bitmap.IsValid();
}

// --- PNG ---------------------------------------------------------------------------------------

struct PngInput {
  const uint8_t* data;
  size_t size;
  // Stays at or below size, which keeps the subtraction in PngRead from wrapping.
  size_t offset;
};

void PngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
  // png_error does not return, so the copy below runs only when all n bytes are present.
  if (n > in->size - in->offset) png_error(png, "read past the end of the file");
  std::memcpy(out, in->data + in->offset, n);
  in->offset += n;
}

// Serves both reading and writing: control goes back to the setjmp of the job function that is
// running, which then reports failure. The message text is dropped.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Everything that must survive a longjmp lives in this structure, not in locals.
struct PngJob {
  PngInput input;
  LBitmap* bitmap;
  uint64_t maxPixels;
  // The depth reported to the caller describes the file, not the bitmap, which has 32 bits per
  // pixel in any case.
  int bitsPerPixel = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

int DecodePngJob(PngJob* job) {
  // Any libpng error below lands here a second time with a non-zero value. The jump skips
  // destructors, so this function keeps no local object that owns memory; the caller destroys the
  // libpng structures.
  if (setjmp(png_jmpbuf(job->png))) return kRefused;
  png_structp png = job->png;
  png_infop info = job->info;
  png_set_read_fn(png, &job->input, PngRead);
  // Ancillary text and unknown chunks may not claim more than 8 MB each.
  png_set_chunk_malloc_max(png, 8u << 20);
  // Replaces libpng's own limits on width and height, so that the caller's pixel limit decides.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
  if (!WithinLimit(w, h, job->maxPixels)) return kRefused;
  // A tRNS chunk gives transparency to files without an alpha channel, such as palette images.
  const bool transparency = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  const bool grey = !(colour & PNG_COLOR_MASK_COLOR);
  // Examples: grey with alpha reports 32, opaque grey 8, and an opaque palette image 24, because
  // palette files carry the colour flag.
  job->bitsPerPixel = transparency ? 32 : grey ? 8 : 24;
  // From here the transformations bring every colour type to four 8-bit channels: palettes and low
  // depths are expanded, tRNS becomes alpha, 16-bit samples lose their low byte, grey is tripled
  // and opaque files get alpha 255.
  png_set_expand(png);
  png_set_strip_16(png);
  if (grey) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // One pass for a plain file, seven for an interlaced one. It has to be requested before
  // png_read_update_info, which fixes the row layout.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The rows are written straight into the bitmap, so a layout other than four bytes per pixel
  // would not match them.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) return kRefused;
  if (!MakeTarget(*job->bitmap, w, h)) return kRefused;
  uint8_t* pixels = job->bitmap->GetPixels();
  // Every pass visits all rows again and adds its own pixels to those already there, so the row
  // memory must stay untouched between passes.
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, pixels + y * job->bitmap->rowBytes, nullptr);
  }
  png_uint_32 rx = 0, ry = 0;
  int unit = 0;
  // Other units give only an aspect ratio. Example: 2835 dots per metre x 0.0254 = 72.009, rounded
  // to 72 dpi and stored as 2835 again.
  if (png_get_pHYs(png, info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER) {
    job->bitmap->hResolution = LDpiToPixelsPerMetre(rx * 0.0254);
    job->bitmap->vResolution = LDpiToPixelsPerMetre(ry * 0.0254);
  }
  return kDone;
}

// --- JPEG --------------------------------------------------------------------------------------

struct JpegError {
  // Must remain the first member: libjpeg hands back a pointer to it, which the callbacks cast to
  // the whole structure.
  jpeg_error_mgr base;
  jmp_buf jump;
  // Set by JpegMessage and polled by the decode loop, since libjpeg itself carries on after a
  // warning and fills in the absent picture data.
  bool truncated;
};

// libjpeg requires that error_exit never returns, and its default handler ends the process, so
// this one jumps back into DecodeJpegJob.
void JpegErrorExit(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void JpegMessage(j_common_ptr info, int level) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  // Data that ends before the picture does is damage, not a warning to pass over.
  if (level < 0 && (err->base.msg_code == JWRN_JPEG_EOF || err->base.msg_code == JWRN_HIT_MARKER)) err->truncated = true;
}

struct JpegJob {
  const uint8_t* data;
  size_t size;
  LBitmap* bitmap;
  uint64_t maxPixels;
  int bitsPerPixel = 0;
  jpeg_decompress_struct info;
  JpegError err;
  // Points to a vector owned by LDecodeJpeg, outside the function that is left by longjmp, so its
  // memory is freed normally.
  std::vector<uint8_t>* cmykRow;
};

int DecodeJpegJob(JpegJob* job) {
  jpeg_decompress_struct* info = &job->info;
  if (setjmp(job->err.jump)) return kRefused;
  // The source reads the caller's buffer in place, so the buffer has to stay alive until
  // decompression is over.
  jpeg_mem_src(info, job->data, static_cast<unsigned long>(job->size));
  jpeg_save_markers(info, JPEG_APP0 + 14, 0xFFFF);
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) return kRefused;
  // The check comes before libjpeg sizes its buffers (whole-image coefficients for progressive
  // files), so a hostile header costs nothing.
  if (!WithinLimit(info->image_width, info->image_height, job->maxPixels)) return kRefused;
  // libjpeg can turn YCCK into CMYK but not CMYK into RGB, so both kinds are fetched as CMYK and
  // converted in the loop below. Other files come out as BGRA directly.
  const bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  job->bitsPerPixel = info->jpeg_color_space == JCS_GRAYSCALE ? 8 : 24;
  jpeg_start_decompress(info);
  const uint32_t w = info->output_width, h = info->output_height;
  if (static_cast<int>(info->output_components) != 4 || !MakeTarget(*job->bitmap, w, h)) return kRefused;
  // Files with an Adobe marker store CMYK inverted (0 = full ink).
  const bool inverted = info->saw_Adobe_marker;
  uint8_t* pixels = job->bitmap->GetPixels();
  if (cmyk) job->cmykRow->resize(static_cast<size_t>(w) * 4);
  // Colour files decode straight into the bitmap's rows, as many rows per call as the decoder
  // gives (two at once for merged upsampling, which saves it a copy per row).
  JSAMPROW rows[16];
  // The library advances output_scanline by the number of rows it delivered, so each round
  // continues where the last one stopped.
  while (info->output_scanline < h) {
    const uint32_t first = info->output_scanline;
    if (cmyk) {
      rows[0] = job->cmykRow->data();
      if (jpeg_read_scanlines(info, rows, 1) != 1) return kRefused;
      uint8_t* row = pixels + static_cast<uint64_t>(first) * job->bitmap->rowBytes;
      const uint8_t* s = job->cmykRow->data();
      for (uint32_t x = 0; x < w; ++x, s += 4, row += 4) {
        uint32_t c = s[0], m = s[1], yy = s[2], k = s[3];
        // From here on 255 means no ink. Pure cyan stored as c = 255, m = yy = k = 0 becomes c = 0
        // and the rest 255, which gives red (0 x 255 + 127) / 255 = 0 and green and blue 255.
        // Adding 127 rounds the division to nearest.
        if (!inverted) {
          c = 255 - c;
          m = 255 - m;
          yy = 255 - yy;
          k = 255 - k;
        }
        // (255 - ink) x (255 - black) / 255 with the ink already inverted.
        row[0] = static_cast<uint8_t>((yy * k + 127) / 255);
        row[1] = static_cast<uint8_t>((m * k + 127) / 255);
        row[2] = static_cast<uint8_t>((c * k + 127) / 255);
        row[3] = 255;
      }
    } else {
      // Never more than the 16 entries of rows, and never past the last row of the bitmap.
      const uint32_t count = std::min<uint32_t>(h - first, 16);
      for (uint32_t i = 0; i < count; ++i) rows[i] = pixels + static_cast<uint64_t>(first + i) * job->bitmap->rowBytes;
      // No row delivered means no progress; going on would repeat the loop without end.
      if (jpeg_read_scanlines(info, rows, count) == 0) return kRefused;
    }
    if (job->err.truncated) return kRefused;
  }
  jpeg_finish_decompress(info);
  // Finishing reads on to the end marker, so a cut-off tail may be noticed only now.
  if (job->err.truncated) return kRefused;
  // Unit 0 holds only an aspect ratio. Unit 2 counts dots per centimetre: 118 x 2.54 = 299.72,
  // which rounds to 300 dpi.
  if (info->saw_JFIF_marker && info->density_unit != 0 && info->X_density && info->Y_density) {
    const double perInch = info->density_unit == 2 ? 2.54 : 1.0;
    job->bitmap->hResolution = LDpiToPixelsPerMetre(info->X_density * perInch);
    job->bitmap->vResolution = LDpiToPixelsPerMetre(info->Y_density * perInch);
  }
  return kDone;
}

// --- icons and cursors -------------------------------------------------------------------------

int DecodeDib(const uint8_t* data, size_t size, LBitmap& bitmap, uint64_t maxPixels) {
  // The fields read below all lie within the first 40 bytes.
  if (size < 40) return kRefused;
  const uint32_t header = Le32(data);
  const int32_t w = static_cast<int32_t>(Le32(data + 4));
  // The height in an icon covers the colour rows and the mask rows together, so a 32 pixel high
  // icon stores 64.
  const int32_t doubled = static_cast<int32_t>(Le32(data + 8));
  const uint32_t bits = Le16(data + 14);
  const uint32_t compression = Le32(data + 16);
  const uint32_t used = Le32(data + 32);
  if (header < 40 || header > size || w <= 0 || doubled <= 1 || compression != 0) return kRefused;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return kRefused;
  const int32_t h = doubled / 2;
  if (!WithinLimit(static_cast<uint64_t>(w), static_cast<uint64_t>(h), maxPixels)) return kRefused;
  // A count of 0 stands for the full palette of the depth, for instance 16 colours at 4 bits.
  // Depths of 24 and 32 take no palette here.
  const uint64_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
  if (colours > 256) return kRefused;
  // Rows are padded to 32 bits: 10 pixels of 4 bits need 40 bits, and (40 + 31) / 32 x 4 gives 8
  // bytes. The mask row of the same width takes 4 bytes.
  const uint64_t xorStride = (static_cast<uint64_t>(w) * bits + 31) / 32 * 4;
  const uint64_t andStride = (static_cast<uint64_t>(w) + 31) / 32 * 4;
  // Palette, colour rows and mask follow each other. For 32 x 32 at 4 bits with a 40-byte header
  // the palette starts at 40, the colours at 104 and the mask at 616, and the data ends at 744.
  const uint64_t paletteAt = header, xorAt = paletteAt + colours * 4, andAt = xorAt + xorStride * h;
  const bool hasMask = andAt + andStride * h <= size;
  // Only 32-bit pictures may come without a mask, as they can carry alpha themselves.
  if (andAt > size || (bits != 32 && !hasMask)) return kRefused;
  if (!MakeTarget(bitmap, static_cast<uint32_t>(w), static_cast<uint32_t>(h))) return kRefused;
  uint8_t* pixels = bitmap.GetPixels();
  bool anyAlpha = false;
  for (int32_t y = 0; y < h; ++y) {
    // Rows are stored bottom-up, so the top row of the bitmap comes from the last stored row.
    const uint8_t* src = data + xorAt + static_cast<uint64_t>(h - 1 - y) * xorStride;
    uint8_t* out = pixels + static_cast<uint64_t>(y) * bitmap.rowBytes;
    for (int32_t x = 0; x < w; ++x, out += 4) {
      if (bits >= 24) {
        const uint8_t* p = src + static_cast<size_t>(x) * (bits / 8);
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
        out[3] = bits == 32 ? p[3] : 255;
        if (bits == 32 && p[3]) anyAlpha = true;
      } else {
        const uint64_t bit = static_cast<uint64_t>(x) * bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 starts at bit 8 and is
        // shifted by 4 (the upper half of byte 1), and x = 3 starts at bit 12 and is shifted by 0.
        const uint32_t shift = 8 - bits - static_cast<uint32_t>(bit % 8);
        const uint32_t index = (src[bit / 8] >> shift) & ((1u << bits) - 1);
        // A palette may be shorter than the depth allows; an index beyond it becomes black instead
        // of reading pixel data as a colour.
        if (index >= colours) {
          out[0] = out[1] = out[2] = 0;
        } else {
          const uint8_t* c = data + paletteAt + index * 4;
          out[0] = c[0];
          out[1] = c[1];
          out[2] = c[2];
        }
        out[3] = 255;
      }
    }
  }
  // The mask gives the transparency unless 32-bit pixels carry their own alpha.
  if (hasMask && !anyAlpha) {
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* mask = data + andAt + static_cast<uint64_t>(h - 1 - y) * andStride;
      uint8_t* out = pixels + static_cast<uint64_t>(y) * bitmap.rowBytes;
      for (int32_t x = 0; x < w; ++x) {
        // A set bit makes the pixel transparent. Bit 7 belongs to the leftmost of each eight
        // pixels, hence 7 - x % 8.
        if ((mask[x / 8] >> (7 - x % 8)) & 1) out[x * 4 + 3] = 0;
        else out[x * 4 + 3] = 255;
      }
    }
  }
  return kDone;
}

}  // namespace

int32_t LDpiToPixelsPerMetre(double dpi) {
  // Written as a negation so that NaN is caught too. The result 0 stands for no usable resolution,
  // and LWritePngFile then leaves the resolution out.
  if (!(dpi > 0) || dpi > 1e6) return 0;
  // Files keep metres (PNG) or inches (JPEG); whole dots per inch, as readers show them, give
  // 300 dpi back as 11811 whichever unit the file used.
  const double whole = std::floor(dpi + 0.5);
  // Example: 72 x 39.3701 = 2834.65, and adding 0.5 before the cast gives 2835.
  return static_cast<int32_t>(whole * 39.3701 + 0.5);
}

// Each test compares the size before it touches the bytes, so short input falls through to
// Unknown. A null pointer must be ruled out by the caller.
LImageKind LSniffImage(const uint8_t* data, size_t size) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return LImageKind::Png;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return LImageKind::Jpeg;
  // Icons and cursors have no distinctive signature, so a non-zero entry count is required besides
  // the zero first word and the type.
  if (size >= 6 && Le16(data) == 0 && Le16(data + 4) != 0) {
    if (Le16(data + 2) == 1) return LImageKind::Icon;
    if (Le16(data + 2) == 2) return LImageKind::Cursor;
  }
  if (size >= 8 && std::memcmp(data, "icns", 4) == 0) return LImageKind::Icns;
  if (size >= 8 && (std::memcmp(data, "II*\0", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0)) return LImageKind::Tiff;
  return LImageKind::Unknown;
}

int LDecodePng(const uint8_t* data, size_t size, LBitmap& bitmap, int* bitsPerPixel, uint64_t maxPixels) {
  bitmap.Reset();
  if (!data || LSniffImage(data, size) != LImageKind::Png) return kRefused;
  PngJob job{{data, size, 0}, &bitmap, maxPixels};
  // Both structures are created and destroyed here, outside the function left by longjmp, so they
  // are freed on success and on error alike.
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (job.png) job.info = png_create_info_struct(job.png);
  int result = job.info ? DecodePngJob(&job) : kRefused;
  png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
  // An error in the middle of the rows leaves a partly filled bitmap, which must not reach the
  // caller. The depth is written only on success.
  if (result != kDone) bitmap.Reset();
  else if (bitsPerPixel) *bitsPerPixel = job.bitsPerPixel;
  return result;
}

int LDecodeJpeg(const uint8_t* data, size_t size, LBitmap& bitmap, int* bitsPerPixel, uint64_t maxPixels) {
  bitmap.Reset();
  if (!data || LSniffImage(data, size) != LImageKind::Jpeg) return kRefused;
  std::vector<uint8_t> cmykRow;
  auto job = std::make_unique<JpegJob>();
  job->data = data;
  job->size = size;
  job->bitmap = &bitmap;
  job->maxPixels = maxPixels;
  job->cmykRow = &cmykRow;
  // jpeg_std_error fills in the defaults, so the two handlers have to be replaced after it.
  job->info.err = jpeg_std_error(&job->err.base);
  job->err.base.error_exit = JpegErrorExit;
  job->err.base.emit_message = JpegMessage;
  job->err.truncated = false;
  jpeg_create_decompress(&job->info);
  int result = DecodeJpegJob(job.get());
  jpeg_destroy_decompress(&job->info);
  if (result != kDone) bitmap.Reset();
  else if (bitsPerPixel) *bitsPerPixel = job->bitsPerPixel;
  return result;
}

int LDecodeIconFile(const uint8_t* data, size_t size, LBitmap& bitmap, int* bitsPerPixel, uint64_t maxPixels) {
  bitmap.Reset();
  LImageKind kind = data ? LSniffImage(data, size) : LImageKind::Unknown;
  if (kind != LImageKind::Icon && kind != LImageKind::Cursor) return kRefused;
  const uint32_t count = Le16(data + 4);
  // The whole directory, 6 header bytes plus 16 per entry, must be present before the loop reads
  // it.
  if (6 + static_cast<uint64_t>(count) * 16 > size) return kRefused;
  uint32_t best = 0;
  uint64_t bestArea = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* e = data + 6 + i * 16;
    // A side byte of 0 means 256, so an entry with 0 and 0 counts as 65536 pixels and beats one of
    // 48 x 48 with 2304. Between equal areas the first entry wins.
    const uint64_t area = static_cast<uint64_t>(e[0] ? e[0] : 256) * (e[1] ? e[1] : 256);
    if (area > bestArea) {
      bestArea = area;
      best = i;
    }
  }
  const uint8_t* e = data + 6 + best * 16;
  const uint64_t length = Le32(e + 8), offset = Le32(e + 12);
  // The offset is tested first, so size - offset cannot wrap when the length is compared.
  if (offset >= size || length > size - offset || length == 0) return kRefused;
  const uint8_t* image = data + offset;
  int result;
  // An entry holds either a complete PNG file or a bitmap without a file header; its first bytes
  // tell which.
  if (LSniffImage(image, static_cast<size_t>(length)) == LImageKind::Png) {
    result = LDecodePng(image, static_cast<size_t>(length), bitmap, nullptr, maxPixels);
  } else {
    result = DecodeDib(image, static_cast<size_t>(length), bitmap, maxPixels);
  }
  if (result != kDone) bitmap.Reset();
  else if (bitsPerPixel) *bitsPerPixel = 32;
  return result;
}

int LDecodeIcns(const uint8_t* data, size_t size, LBitmap& bitmap, int* bitsPerPixel, uint64_t maxPixels) {
  bitmap.Reset();
  if (!data || LSniffImage(data, size) != LImageKind::Icns) return kRefused;
  // Entries: a four-byte type and a big-endian length that counts the eight header bytes. The
  // family's own length bounds the walk as well as the file's.
  const uint64_t end = std::min<uint64_t>(size, Be32(data + 4));
  const uint8_t* best = nullptr;
  uint64_t bestLength = 0, bestArea = 0;
  for (uint64_t at = 8; at + 8 <= end;) {
    const uint64_t length = Be32(data + at + 4);
    // A length below 8 could not even cover its own header, and a length of 0 would keep the walk
    // on the same entry for ever.
    if (length < 8 || length > end - at) return kRefused;
    const uint8_t* image = data + at + 8;
    const uint64_t imageLength = length - 8;
    // A PNG's size is in its header chunk, so the largest is found without decoding any.
    if (imageLength >= 24 && LSniffImage(image, static_cast<size_t>(imageLength)) == LImageKind::Png) {
      // Width and height follow the 8 signature bytes and the 8 bytes of chunk length and type, at
      // 16 and 20, hence the minimum of 24 bytes.
      const uint64_t area = static_cast<uint64_t>(Be32(image + 16)) * Be32(image + 20);
      if (area > bestArea) {
        bestArea = area;
        best = image;
        bestLength = imageLength;
      }
    }
    at += length;
  }
  // Entries in other encodings are passed over, so a family without a PNG entry is refused.
  if (!best) return kRefused;
  const int result = LDecodePng(best, static_cast<size_t>(bestLength), bitmap, nullptr, maxPixels);
  if (result == kDone && bitsPerPixel) *bitsPerPixel = 32;
  return result;
}

int LDecodeImageBytes(const uint8_t* data, size_t size, LBitmap& bitmap, int* bitsPerPixel, uint64_t maxPixels) {
  switch (data ? LSniffImage(data, size) : LImageKind::Unknown) {
    case LImageKind::Png: return LDecodePng(data, size, bitmap, bitsPerPixel, maxPixels);
    case LImageKind::Jpeg: return LDecodeJpeg(data, size, bitmap, bitsPerPixel, maxPixels);
    case LImageKind::Icon:
    case LImageKind::Cursor: return LDecodeIconFile(data, size, bitmap, bitsPerPixel, maxPixels);
    case LImageKind::Icns: return LDecodeIcns(data, size, bitmap, bitsPerPixel, maxPixels);
    case LImageKind::Tiff: return LDecodeTiff(data, size, bitmap, bitsPerPixel, maxPixels);
    default: bitmap.Reset(); return kRefused;
  }
}

int LDecodeImageFile(LWaitHandler* handler, LImageDecodeRequest& request) {
  if (!request.bitmap) return kRefused;
  if (handler) LWaitHandler::FormatStatusText(handler, 0, "Decoding %s image", "JPEG");
  // Asked once, before the file is read; a cancelled request leaves the bitmap as it was.
  if (handler && handler->Idle()) return kCancelled;
  struct stat st;
  if (request.fd < 0 || fstat(request.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<uint64_t>(st.st_size) > kImageMaxFileBytes)
    return kRefused;
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
  size_t have = 0;
  while (have < bytes.size()) {
    // pread takes an explicit position, so the descriptor's own offset neither matters nor moves.
    // A short read continues at have, and an interrupted call is repeated.
    ssize_t n = pread(request.fd, bytes.data() + have, bytes.size() - have, static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  // A file that shrank while it was read is decoded as what was read, and refused if damaged.
  int bits = 0;
  int result = LDecodeImageBytes(bytes.data(), have, *request.bitmap, &bits);
  // On failure the request keeps the depth it came with.
  if (result == kDone) request.bitsPerPixel = bits;
  return result;
}

bool LParseCursorHotSpot(const uint8_t* data, size_t size, int* x, int* y) {
  // The hot spot is taken from the first directory entry, whose x and y lie at bytes 4 and 6 of
  // the entry, thus 10 and 12 of the file. For an icon those fields mean something else, so type 2
  // is required.
  if (!data || size < 14 || Le16(data + 2) != 2 || Le16(data + 4) == 0) return false;
  if (x) *x = static_cast<int>(Le16(data + 10));
  if (y) *y = static_cast<int>(Le16(data + 12));
  return true;
}

bool LReadCursorHotSpot(const char* path, int* x, int* y) {
  if (!path) return false;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Just the 6 header bytes and the first 8 of the first entry, which is all the parser reads.
  uint8_t head[14];
  bool ok = LLockFile(fd, LOCK_SH | LOCK_NB, 3000) == 0 && pread(fd, head, sizeof head, 0) == sizeof head &&
            LParseCursorHotSpot(head, sizeof head, x, y);
  close(fd);
  return ok;
}

namespace {

struct PngWriteJob {
  const LBitmap* bitmap;
  FILE* file;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

bool WritePngJob(PngWriteJob* job) {
  // A libpng error, a failed write included, returns here; closing and removing the file is left
  // to the caller.
  if (setjmp(png_jmpbuf(job->png))) return false;
  const LBitmap& b = *job->bitmap;
  png_init_io(job->png, job->file);
  png_set_IHDR(job->png, job->info, static_cast<png_uint_32>(b.width), static_cast<png_uint_32>(b.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (b.hResolution > 0 && b.vResolution > 0) {
    png_set_pHYs(job->png, job->info, static_cast<png_uint_32>(b.hResolution), static_cast<png_uint_32>(b.vResolution),
                 PNG_RESOLUTION_METER);
  }
  png_write_info(job->png, job->info);
  // Swaps the channels on the way out, because the bitmap's rows are in BGRA order while PNG
  // stores RGBA.
  png_set_bgr(job->png);
  const uint8_t* pixels = b.GetPixels();
  for (int32_t y = 0; y < b.height; ++y) png_write_row(job->png, pixels + static_cast<uint64_t>(y) * b.rowBytes);
  png_write_end(job->png, job->info);
  return true;
}

}  // namespace

bool LWritePngFile(const LBitmap& bitmap, const char* path) {
  if (!path || !bitmap.IsValid() || bitmap.format != kPixelBGRA32 || !bitmap.GetPixels()) return false;
  FILE* file = std::fopen(path, "wbe");
  if (!file) return false;
  PngWriteJob job{&bitmap, file};
  job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (job.png) job.info = png_create_info_struct(job.png);
  bool ok = job.info && WritePngJob(&job);
  png_destroy_write_struct(&job.png, job.info ? &job.info : nullptr);
  // fclose comes first in the condition so that it runs even after a failed write. Buffered data
  // may reach the disk only now, so its result counts as well.
  ok = std::fclose(file) == 0 && ok;
  // A partly written file is not left behind.
  if (!ok) std::remove(path);
  return ok;
}
