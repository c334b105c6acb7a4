// The logo's decoder.
#include <gtest/gtest.h>

#include <stdexcept>

#include <QFile>

#include "app/qt/JpegDecoder.h"

TEST(JpegDecoder, DecodesTheLogoInColour) {
  QFile file(":/assets/logo.jpg");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray data = file.readAll();
  // Baseline JFIF: an APP0 "JFIF" segment and a baseline frame (SOF0).
  EXPECT_EQ(data.mid(6, 4), "JFIF");
  EXPECT_TRUE(data.contains("\xFF\xC0"));
  EXPECT_FALSE(data.contains("\xFF\xC2"));

  const QImage image = platform::DecodeJpeg(data);
  EXPECT_EQ(image.size(), QSize(628, 138));
  EXPECT_FALSE(image.isGrayscale());
}

TEST(JpegDecoder, RejectsWhatIsNoPicture) {
  for (const QByteArray& bad : {QByteArray(), QByteArray("not a picture"), QByteArray("\xFF\xD8\xFF")}) {
    SCOPED_TRACE(bad.toHex().toStdString());
    try {
      platform::DecodeJpeg(bad);
      ADD_FAILURE() << "decoded";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("JPEG picture: ", 0), 0u) << e.what();
    }
  }
}

TEST(JpegDecoder, ATruncatedPictureKeepsItsSize) {
  // libjpeg warns and fills the missing rows; the picture keeps its size.
  QFile file(":/assets/logo.jpg");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray data = file.readAll();
  EXPECT_EQ(platform::DecodeJpeg(data.left(data.size() / 2)).size(), QSize(628, 138));
}
