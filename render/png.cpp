// PNG files by stb_image_write, compressed by zlib.
#include <zlib.h>

#include <cstdlib>
#include <string>

#include "picture.h"

namespace {

// stb_image_write's hook for the compressor: a buffer from malloc, which it frees.
unsigned char* Compress(unsigned char* data, int size, int* out_size, int /*quality*/) {
  uLongf room = compressBound(static_cast<uLong>(size));
  auto* out = static_cast<unsigned char*>(std::malloc(room));
  if (out == nullptr) return nullptr;
  if (compress2(out, &room, data, static_cast<uLong>(size), 6) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *out_size = static_cast<int>(room);
  return out;
}

}  // namespace

#define STBIW_ZLIB_COMPRESS Compress
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace kelvanor::render {
namespace {

// Rows stored as they are, unfiltered: the pictures' wide flat and clear
// areas then compress better than with any filter, and trying each filter
// on every row cost as much as compressing. Set before any thread starts.
[[maybe_unused]] const bool kRowsUnfiltered = (stbi_write_force_png_filter = 0, true);

}  // namespace

std::string EncodePng(const Image& image) {
  std::string out;
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  if (image.width > 0 && image.height > 0)
    stbi_write_png_to_func(append, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4);
  return out;
}

}  // namespace kelvanor::render
