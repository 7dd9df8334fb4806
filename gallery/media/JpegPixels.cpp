#include "gallery/media/JpegPixels.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace velto {

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the call that started the work. The functions
// that set the jump hold no object with a destructor of its own.
struct JumpingErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool cutShort = false;
};

void JumpBack(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JumpingErrors*>(cinfo->err);
  std::longjmp(errors->jump, 1);
}

// Warnings are not printed. A photo that ends early decodes with grey
// rows after its end: refused, so that it gets its icon, not a half grey
// thumbnail for ever. Other damage the decoder gets past is shown.
void NoteWarning(j_common_ptr cinfo, int level) {
  auto* errors = reinterpret_cast<JumpingErrors*>(cinfo->err);
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) errors->cutShort = true;
}

void UseJumpingErrors(JumpingErrors& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpBack;
  errors.manager.emit_message = NoteWarning;
}

bool PlainColours(const jpeg_decompress_struct& cinfo) {
  return (cinfo.jpeg_color_space == JCS_GRAYSCALE && cinfo.num_components == 1) ||
         ((cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_RGB) && cinfo.num_components == 3);
}

// The smallest scale whose output covers width x height, the output's
// sides the decoder's own rounding of it. Only the halvings: the eighths
// between them (3/8, 5/8 ...) gave visibly softer tiles than a decode at
// the next halving scaled by the bicubic step, for a few percent less
// work on the few photos they apply to.
void ScaleToCover(jpeg_decompress_struct& cinfo, int width, int height) {
  cinfo.scale_denom = 8;
  for (unsigned eighths : {1u, 2u, 4u, 8u}) {
    cinfo.scale_num = eighths;
    jpeg_calc_output_dimensions(&cinfo);
    if (static_cast<int>(cinfo.output_width) >= width && static_cast<int>(cinfo.output_height) >= height) return;
  }
}

}  // namespace

JpegDecode DecodeJpegRows(const std::vector<unsigned char>& bytes, int width, int height,
                          const std::function<void(int width, int height)>& start,
                          const std::function<void(const unsigned char* row)>& take) {
  jpeg_decompress_struct cinfo;
  JumpingErrors errors;
  UseJumpingErrors(errors);
  cinfo.err = &errors.manager;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return JpegDecode::Undecodable;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || errors.cutShort) {
    jpeg_destroy_decompress(&cinfo);
    return JpegDecode::Undecodable;
  }
  if (!PlainColours(cinfo)) {
    jpeg_destroy_decompress(&cinfo);
    return JpegDecode::NotRgb;
  }
  cinfo.out_color_space = JCS_RGB;
  ScaleToCover(cinfo, width, height);
  jpeg_start_decompress(&cinfo);
  start(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
  // The decoder's own row, freed with it.
  JSAMPARRAY row =
      (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width * 3, 1);
  while (cinfo.output_scanline < cinfo.output_height && !errors.cutShort) {
    if (jpeg_read_scanlines(&cinfo, row, 1) == 1 && !errors.cutShort) take(row[0]);
  }
  if (!errors.cutShort) jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return errors.cutShort ? JpegDecode::Undecodable : JpegDecode::Decoded;
}

bool EncodeJpeg(const RgbPixels& pixels, double acrossPerMillimetre, double downPerMillimetre, std::string& jpeg) {
  jpeg_compress_struct cinfo;
  JumpingErrors errors;
  UseJumpingErrors(errors);
  cinfo.err = &errors.manager;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(pixels.width);
  cinfo.image_height = static_cast<JDIMENSION>(pixels.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  const long across = std::lround(acrossPerMillimetre * 25.4);
  const long down = std::lround(downPerMillimetre * 25.4);
  if (across >= 1 && across <= 65535 && down >= 1 && down <= 65535) {
    cinfo.density_unit = 1;
    cinfo.X_density = static_cast<UINT16>(across);
    cinfo.Y_density = static_cast<UINT16>(down);
  }
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(pixels.rgb.data()) + rowBytes * cinfo.next_scanline;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg.assign(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return true;
}

}  // namespace velto
