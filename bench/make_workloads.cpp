// Builds the benchmark workloads in a folder, the same bytes on every run:
//   lib/parts/    10,000 part files with ten-line headers and some geometry
//   w1/model.ldr  1,000,000 references over those parts, each part in one of
//                 three colours of forty or in colour 16
//   w2/level00.ldr .. level15.ldr  each level uses the next twice (in colour
//                 16 and in a colour) and 50 parts
//   w3/100k/, w3/10m/  the shape of W1 (a library of one part for every 100
//                 references, and a model) at 100,000 and 10,000,000
//                 references; W1 itself is the shape at 1,000,000
//   w4/model.ldr  1,000,000 short lines "1 K", each K a name of its own that
//                 no library holds: memory per distinct name
// A workload whose files are there already is kept.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kParts = 10000;            // W1's library
constexpr int kReferencesPerPart = 100;  // W1's shape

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

// Forty colours that models are built in, by code.
constexpr unsigned kPalette[] = {0,  1,  2,  4,  5,  6,  7,  8,  10, 14, 15, 19, 25, 26, 27,  28,  29,  70,  71,  72,
                                 73, 74, 78, 84, 85, 92, 98, 69, 36, 41, 42, 43, 46, 47, 179, 191, 212, 226, 308, 320};

// A part's colour, as in real models: one of the three it comes in, or 16.
unsigned PartColour(int part, Random& random) {
  if (random.Next(10) == 0) return 16;
  constexpr auto kColours = static_cast<std::uint32_t>(std::size(kPalette));
  return kPalette[(static_cast<std::uint32_t>(part) * 7 + random.Next(3) * 13) % kColours];
}

std::string ReferenceLine(unsigned colour, const std::string& name, Random& random) {
  char line[160];
  std::snprintf(line, sizeof line, "1 %u %d %d %d 1 0 0 0 1 0 0 0 1 %s", colour,
                static_cast<int>(random.Next(400)) - 200, -24 * static_cast<int>(random.Next(20)),
                static_cast<int>(random.Next(400)) - 200, name.c_str());
  return line;
}

void WriteParts(const fs::path& folder, int parts) {
  fs::create_directories(folder);
  for (int k = 0; k < parts; ++k) {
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

void WriteFlatModel(const fs::path& file, long references, int parts) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  Random random;
  out << "0 Flat Benchmark Model\r\n0 Name: " << file.filename().string() << "\r\n0 Author: Workload Generator\r\n";
  for (long i = 0; i < references; ++i) {
    // Part use is skewed, as in real models: one part in fifty very often.
    const auto hot = static_cast<std::uint32_t>(parts / 50);
    const int part =
        static_cast<int>(random.Next(4) == 0 ? random.Next(static_cast<std::uint32_t>(parts)) : random.Next(hot));
    const unsigned colour = PartColour(part, random);
    out << ReferenceLine(colour, MixedCase(PartName(part), random), random) << (random.Next(2) ? "\r\n" : "\n");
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
      // The next level once in colour 16, once in a colour of its own.
      out << ReferenceLine(16, next, random) << "\r\n";
      std::string upper = next;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      out << ReferenceLine(kPalette[level], upper, random) << "\r\n";
    }
    for (int i = 0; i < 50; ++i) {
      const int part = static_cast<int>(random.Next(kParts));
      out << ReferenceLine(PartColour(part, random), MixedCase(PartName(part), random), random) << "\r\n";
    }
  }
}

void WriteDistinctNames(const fs::path& file, std::uint32_t names) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  // An odd multiplier is a permutation of 24-bit numbers: every name differs.
  for (std::uint32_t i = 0; i < names; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "1 %06x\n", (i * 7919u) & 0xFFFFFF);
    out << line;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_workloads FOLDER\n");
    return 2;
  }
  const fs::path root = argv[1];
  if (!fs::exists(root / "w3" / "10m" / "model.ldr")) {
    WriteParts(root / "lib" / "parts", kParts);
    WriteFlatModel(root / "w1" / "model.ldr", 1000000, kParts);
    WriteDeepModel(root / "w2");
    for (const auto& [size, references] : {std::pair{"100k", 100000L}, {"10m", 10000000L}}) {
      const int parts = static_cast<int>(references / kReferencesPerPart);
      WriteParts(root / "w3" / size / "lib" / "parts", parts);
      WriteFlatModel(root / "w3" / size / "model.ldr", references, parts);
    }
  }
  if (!fs::exists(root / "w4" / "model.ldr")) WriteDistinctNames(root / "w4" / "model.ldr", 1000000);
  return 0;
}
