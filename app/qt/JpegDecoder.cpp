/*
 * Decodes a JPEG held in memory into a QImage, row by row through libjpeg. Errors leave the
 * library by longjmp and become an exception only in DecodeJpeg, once the decoder has been
 * destroyed, so no C++ exception passes through C code.
 */
#include "app/qt/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <stdexcept>
#include <string>

#include <jpeglib.h>

namespace platform {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// we jump back to DecodeJpeg with the message kept.
struct TErrorManager {
  // Must stay the first member: libjpeg knows only this part, and ErrorExit casts its address back
  // to the whole struct.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<TErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Nothing that needs a destructor lives in this function: longjmp skips them.
bool Decode(const QByteArray& data, QImage& image, TErrorManager& errors) {
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = ErrorExit;
  // Returns 0 when set, and 1 when ErrorExit jumps back here. It must precede the first libjpeg
  // call that can fail.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
               static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                 QImage::Format_RGB888);
  if (image.isNull()) {
    std::snprintf(errors.message, sizeof errors.message, "no memory for a %ux%u picture",
                  info.output_width, info.output_height);
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    // QImage pads rows to four bytes: 5 pixels take 15 bytes but occupy 16, so each row's address
    // is asked for.
    JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

QImage DecodeJpeg(const QByteArray& data) {
  QImage image;
  TErrorManager errors{};
  if (!Decode(data, image, errors)) throw std::runtime_error(std::string("JPEG picture: ") + errors.message);
  return image;
}

}  // namespace platform
