// Builds the benchmark workloads in a folder, the same bytes on every run:
//   lib/parts/    10,000 part files with ten-line headers and some geometry
//   w1/model.ldr  1,000,000 references over those parts (also w3/model-1m.ldr)
//   w2/level00.ldr .. level15.ldr  each level uses the next twice and 50 parts
//   w3/model-100k.ldr, w3/model-10m.ldr  the shape of W1 at other sizes
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kParts = 10000;

// A small linear congruential generator: the same sequence everywhere.
class Random {
 public:
  std::uint32_t Next(std::uint32_t bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>((state_ >> 33) % bound);
  }

 private:
  std::uint64_t state_ = 20261213;
};

std::string PartName(int k) {
  char name[16];
  std::snprintf(name, sizeof name, "b%05d.dat", k);
  return name;
}

// The name in a random mix of letter cases, as hand-edited models have them.
std::string MixedCase(std::string name, Random& random) {
  switch (random.Next(4)) {
    case 0:
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    case 1:
      name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
      break;
    default:
      break;
  }
  return name;
}

std::string ReferenceLine(const std::string& name, Random& random) {
  char line[160];
  std::snprintf(line, sizeof line, "1 %u %d %d %d 1 0 0 0 1 0 0 0 1 %s", random.Next(512),
                static_cast<int>(random.Next(400)) - 200, -24 * static_cast<int>(random.Next(20)),
                static_cast<int>(random.Next(400)) - 200, name.c_str());
  return line;
}

void WriteParts(const fs::path& folder) {
  fs::create_directories(folder);
  for (int k = 0; k < kParts; ++k) {
    std::ofstream out(folder / PartName(k), std::ios::binary);
    out << "0 Brick  2 x  4 Variant " << k << "\r\n"
        << "0 Name: " << PartName(k) << "\r\n"
        << "0 Author: Workload Generator\r\n"
        << "0 !LDRAW_ORG Part UPDATE 2024-01\r\n"
        << "0 !LICENSE Licensed under CC BY 4.0 : see CAreadme.txt\r\n"
        << "\r\n"
        << (k % 3 == 0 ? "0 BFC NOCERTIFY\r\n" : "0 BFC CERTIFY CCW\r\n") << "\r\n"
        << "0 !HISTORY 2024-01-01 [generator] Made for benchmarks\r\n"
        << "1 16 0 0 0 1 0 0 0 1 0 0 0 1 s\\" << PartName(k).substr(0, 6) << "s01.dat\r\n";
    for (int q = 0; q < 60; ++q) out << "4 16 -40 0 -20 40 0 -20 40 24 -20 -40 24 -20\r\n";
  }
}

void WriteFlatModel(const fs::path& file, long references) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  Random random;
  out << "0 Flat Benchmark Model\r\n0 Name: " << file.filename().string() << "\r\n0 Author: Workload Generator\r\n";
  for (long i = 0; i < references; ++i) {
    // Part use is skewed, as in real models: a few parts very often.
    const int part = random.Next(4) == 0 ? static_cast<int>(random.Next(kParts)) : static_cast<int>(random.Next(200));
    out << ReferenceLine(MixedCase(PartName(part), random), random) << (random.Next(2) ? "\r\n" : "\n");
  }
}

void WriteDeepModel(const fs::path& folder) {
  fs::create_directories(folder);
  Random random;
  for (int level = 0; level < 16; ++level) {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.ldr", level);
    std::ofstream out(folder / name, std::ios::binary);
    out << "0 Deep Benchmark Level " << level << "\r\n0 Name: " << name << "\r\n";
    if (level < 15) {
      char next[32];
      std::snprintf(next, sizeof next, "level%02d.ldr", level + 1);
      out << ReferenceLine(next, random) << "\r\n";
      std::string upper = next;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out << ReferenceLine(upper, random) << "\r\n";
    }
    for (int i = 0; i < 50; ++i)
      out << ReferenceLine(MixedCase(PartName(static_cast<int>(random.Next(kParts))), random), random) << "\r\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_workloads FOLDER\n");
    return 2;
  }
  const fs::path root = argv[1];
  WriteParts(root / "lib" / "parts");
  WriteFlatModel(root / "w1" / "model.ldr", 1000000);
  WriteDeepModel(root / "w2");
  WriteFlatModel(root / "w3" / "model-100k.ldr", 100000);
  WriteFlatModel(root / "w3" / "model-10m.ldr", 10000000);
  fs::copy_file(root / "w1" / "model.ldr", root / "w3" / "model-1m.ldr", fs::copy_options::overwrite_existing);
  return 0;
}
