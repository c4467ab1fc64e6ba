#include "platform/pictures/pictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/pictures/child.h"
#include "tests/support/gui.h"
#include "tests/support/metafiles.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using support::Emf;
using support::EmfWithDescriptionOutsideTheFile;
using support::Wmf;
using support::little_endian::Put16;
using support::little_endian::Put32;

// Metafiles as the program draws them: by the helper program, in a child.
std::optional<report::RgbaImage> DrawMetafile(const std::string& bytes,
                                              const std::string& extension) {
  return DecodeInChild(fs::path(DANFE_METAFILE_HELPER_PATH), bytes, extension).image;
}

std::string Raster(const char* format, int width = 40, int height = 20) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0, 0, 255));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// A 1 x 1 GIF: Qt reads GIF but does not write it.
std::string Gif() {
  return std::string(
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\xFF\xFF\xFF\xFF"
      "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
      35);
}

// A BMP header that claims 20000 x 20000 pixels of 24 bits and holds none.
std::string HugeBmpHeader() {
  std::string s = "BM";
  Put32(s, 54 + 20000LL * 20000 * 3);
  Put32(s, 0);
  Put32(s, 54);
  Put32(s, 40);
  Put32(s, 20000);
  Put32(s, 20000);
  Put16(s, 1);
  Put16(s, 24);
  for (int i = 0; i < 6; ++i) Put32(s, 0);
  return s;
}

// A 4 x 3 bitmap whose header announces 4 billion palette colours, and one
// whose bitmap header claims to be 2.8 GB long: a reader that believed them
// would allocate that much before looking further.
std::string HostileBmp(bool palette) {
  std::string s = "BM";
  Put32(s, 74);
  Put32(s, 0);
  Put32(s, 62);
  Put32(s, palette ? 40 : 0xABABABAB);
  Put32(s, 4);
  Put32(s, 3);
  Put16(s, 1);
  Put16(s, 1);
  for (int i = 0; i < 4; ++i) Put32(s, 0);
  Put32(s, palette ? 0xFFFFFFF8 : 0);
  Put32(s, 0);
  return s + std::string(20, '\0');
}

class PicturesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { support::EnsureGuiApplication(); }
  PicturesTest() {
    dir_ = fs::temp_directory_path() / ("pictures_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  ~PicturesTest() override { fs::remove_all(dir_); }
  fs::path Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return dir_ / name;
  }
  fs::path dir_;
};

TEST_F(PicturesTest, ReadersByExtension) {
  struct Case {
    std::string name;
    std::string bytes;
    int width;  // 0: refused
  };
  const std::string jpeg = Raster("JPEG");
  const Case cases[] = {
      {"LOGO.JPG", jpeg, 40},
      {"logo.jpeg", jpeg, 40},
      {"logo.bmp", Raster("BMP"), 40},
      {"logo.gif", Gif(), 1},
      {"logo.ico", Raster("ICO", 32, 32), 32},
      {"logo", jpeg, 40},  // no extension: every reader is tried
      {"logo.wmf", Wmf(), 192},
      {"logo.EMF", Emf(), 199},
      {"logo.png", Raster("PNG"), 0},
      {"logo.txt", jpeg, 0},
      {"truncated.jpg", jpeg.substr(0, jpeg.size() / 3), 0},
      {"jpeg-named.bmp", jpeg, 0},
      {"empty.gif", "", 0},
      {"truncated.gif", Gif().substr(0, 20), 0},
      {"huge.bmp", HugeBmpHeader(), 0},
      {"palette.bmp", HostileBmp(true), 0},
      {"header.bmp", HostileBmp(false), 0},
      {"noise.wmf", std::string(300, '\x55'), 0},
      {"noise.emf", std::string(300, '\x55'), 0},
      {"description.emf", EmfWithDescriptionOutsideTheFile(), 0},
      {"description", EmfWithDescriptionOutsideTheFile(), 0},
  };
  for (const auto& c : cases) {
    const fs::path file = Write(c.name, c.bytes);
    SCOPED_TRACE(c.name);
    if (c.width == 0) {
      EXPECT_THROW(LoadPicture(file, DrawMetafile), PictureError);
      continue;
    }
    const report::Picture picture = LoadPicture(file, DrawMetafile);
    ASSERT_NE(picture.rgba(), nullptr);
    EXPECT_EQ(picture.width(), c.width);
  }
}

TEST_F(PicturesTest, MetafilesAreDrawn) {
  // The red rectangle fills the picture's middle.
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"a.wmf", Wmf()},
                                    std::pair<std::string, std::string>{"a.emf", Emf()}}) {
    const report::Picture picture = LoadPicture(Write(name, bytes), DrawMetafile);
    const report::RgbaImage& image = *picture.rgba();
    const std::uint32_t middle =
        image.pixels[static_cast<size_t>(image.height / 2) * image.width + image.width / 2];
    EXPECT_EQ(middle & 0xFFFFFF, 0xFF0000u) << name;
  }
}

// What the helper program answers: a picture, or no picture for a file it
// refuses, never a crash.
TEST_F(PicturesTest, TheMetafileHelperRefusesWhatItCannotDraw) {
  const fs::path helper(DANFE_METAFILE_HELPER_PATH);
  struct Case {
    std::string bytes;
    std::string extension;
    ChildOutcome outcome;
  };
  const Case cases[] = {
      {Emf(), "emf", ChildOutcome::kDecoded},
      {Wmf(), "wmf", ChildOutcome::kDecoded},
      {EmfWithDescriptionOutsideTheFile(), "emf", ChildOutcome::kNotDecoded},
      {EmfWithDescriptionOutsideTheFile(), "wmf", ChildOutcome::kNotDecoded},
      {std::string(300, '\x55'), "emf", ChildOutcome::kNotDecoded},
      {"", "wmf", ChildOutcome::kNotDecoded},
      {Emf(), "png", ChildOutcome::kNotDecoded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension + " of " + std::to_string(c.bytes.size()) + " bytes");
    EXPECT_EQ(DecodeInChild(helper, c.bytes, c.extension).outcome, c.outcome);
  }
}

// A metafile whose frame claims a picture of hundreds of millions of pixels
// is drawn no larger than a raster picture may be (40 million pixels).
TEST_F(PicturesTest, HugeMetafilesAreDrawnSmaller) {
  const std::string wmf(
      "\xD7\xCD\xC6\x9A\x00\x00\x00\x00\x00\xF3\xA0\x05\xBF\xED\x08\x00\xE0\x60\x00\x00\xB1\x52\x01"
      "\x00\x09\x00\x00\x03\x27\xFE\x00\x00\x01\x00\x07\x00\x00\x00\xD0\x05\x07\x00\x00\x00\x1B\x04"
      "\xD0\x02\xA0\x05\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00",
      60);
  const report::Picture picture = LoadPicture(Write("huge.wmf", wmf), DrawMetafile);
  EXPECT_GT(std::int64_t(picture.width()) * picture.height(), 10'000'000);
  EXPECT_LE(std::int64_t(picture.width()) * picture.height(), 40'000'000);
}

TEST_F(PicturesTest, FoldersAndMissingFilesAreRefused) {
  EXPECT_THROW(LoadPicture(dir_, DrawMetafile), PictureError);
  EXPECT_THROW(LoadPicture(dir_ / "missing.jpg", DrawMetafile), PictureError);
  fs::create_directories(dir_ / "folder.bmp");
  EXPECT_THROW(LoadPicture(dir_ / "folder.bmp", DrawMetafile), PictureError);
}

}  // namespace
}  // namespace platform
