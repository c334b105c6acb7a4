#pragma once
// Decodes a JPEG picture (baseline or progressive, colour or grey) into an
// RGB image, with libjpeg.
#include <QByteArray>
#include <QImage>

namespace platform {

// Throws std::runtime_error with libjpeg's reason when the data is no
// picture it can decode.
QImage DecodeJpeg(const QByteArray& data);

}  // namespace platform
