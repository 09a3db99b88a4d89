// Fuzzes the reading of part geometry and its drawing: the input is a part
// file, found in a library as a.dat and b.dat, so that it may use itself.
#include <cstdlib>

#include "fuzz_support.h"
#include "model_scan.h"
#include "picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvanor;
  const std::string_view text = fuzz::AsText(data, size);
  fuzz::WriteFile("lib/parts/a.dat", text);
  fuzz::WriteFile("lib/p/b.dat", text);
  render::GeometryLibrary library(Library::PartFolderPaths(fuzz::Folder() + "lib/"));
  const auto part = library.Find("a.dat");
  if (part == nullptr) std::abort();  // it is there
  const render::Mesh mesh = render::BuildMesh(*part, library);
  std::vector<render::Rgba> paint(mesh.colours.size(), render::Rgba{200, 0, 0, 128});
  const render::Image image = render::DrawPicture(mesh, paint, 32);
  if (image.rgba.size() != 32 * 32 * 4 || render::EncodePng(image).empty()) std::abort();
  // And in three colours at once besides, two of them opaque.
  std::size_t drawn = 0;
  render::DrawPictures(
      mesh, paint,
      {{{200, 0, 0, 255}, {0, 0, 0, 255}}, {{0, 0, 200, 128}, {0, 0, 0, 255}}, {{0, 0, 200, 255}, {0, 0, 0, 255}}}, 32,
      [&](std::size_t, const render::Image& each) {
        if (each.rgba.size() != 32 * 32 * 4) std::abort();
        ++drawn;
      });
  if (drawn != 3) std::abort();
  return 0;
}
