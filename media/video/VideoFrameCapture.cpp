/*
 * Turns a texture into a JPEG file: the path and size are checked, the pixels are copied into RGB
 * rows, libjpeg compresses them in memory, and the result is written out. The steps are kept apart
 * because libjpeg reports errors by a jump, which must not cross C++ objects with destructors. A
 * failed encoding is found before the target file is opened, so it does not truncate an existing
 * one.
 */
#include "media/video/VideoFrameCapture.h"

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <jpeglib.h>

#include "core/SafePath.h"
#include "platform/engine/Texture2D.h"

namespace {

// The libjpeg part must stay the first member: the handler gets a pointer to it and casts that to
// the whole struct.
struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

// libjpeg requires that this handler does not return; its default one ends the process.
[[noreturn]] void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// RGB rows, top row first, as JPEG stores them.
std::vector<unsigned char> Rgb(const Engine::Texture& texture) {
  const int w = texture.width(), h = texture.height();
  // Zero is black, which is what a texture without readable pixels keeps.
  std::vector<unsigned char> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
  if (const auto* t2d = dynamic_cast<const Engine::Texture2D*>(&texture)) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Texture rows count from the bottom, so with h = 4 output row 0 reads row 3.
        const uint32_t p = t2d->GetPixel32(x, h - 1 - y);
        unsigned char* out = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        // Red is in the top byte and alpha in the lowest, which is dropped: 0xFF804020 gives 255,
        // 128, 64.
        out[0] = static_cast<unsigned char>(p >> 24);
        out[1] = static_cast<unsigned char>(p >> 16);
        out[2] = static_cast<unsigned char>(p >> 8);
      }
  }
  return rgb;
}

// Plain C state only between setjmp and the end: the buffers live in the caller.
bool Encode(int w, int h, unsigned char* rgb, unsigned char** out, unsigned long* size) {
  jpeg_compress_struct info{};
  JpegError err{};
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnJpegError;
  // Set before the first library call that can fail; an error later comes back here with a nonzero
  // value.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  // The output pointer starts as null, so libjpeg allocates the buffer and the caller frees it.
  jpeg_mem_dest(&info, out, size);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 75, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // The library advances next_scanline with each row written, which ends the loop.
    JSAMPROW row = rgb + static_cast<size_t>(info.next_scanline) * static_cast<size_t>(w) * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

bool VideoFrameCapture::SaveJpeg(const Engine::Texture& texture, const std::string& path, std::string& error) {
  if (const std::string problem = Halvorn::SafePath::Problem(path); !problem.empty()) {
    error = "refused path \"" + path + "\": " + problem;
    return false;
  }
  if (texture.width() <= 0 || texture.height() <= 0) {
    error = "empty texture";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(kFolder, ec);
  std::vector<unsigned char> rgb = Rgb(texture);
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const bool encoded = Encode(texture.width(), texture.height(), rgb.data(), &jpeg, &size);
  std::string bytes = encoded ? std::string(reinterpret_cast<const char*>(jpeg), size) : std::string();
  // The bytes are already copied, and freeing null does nothing when encoding failed early.
  std::free(jpeg);
  if (!encoded) {
    error = "JPEG encoding failed";
    return false;
  }
  const std::filesystem::path file(path);
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream outFile(file, std::ios::binary | std::ios::trunc);
  outFile.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Also catches a file that did not open, and so a folder that could not be made, as those error
  // codes are not read.
  if (!outFile) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}
