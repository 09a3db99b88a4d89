// The scan reads each model file once, looks each name up once, counts a
// model's repeated names together and resolves names on a second thread. None
// of that may change a result, so this test compares the scan with the plain
// reading of its rules (every model read again for every reference, every
// name looked up afresh by listing folders, a linear part table) on many
// small generated models, cycles and letter-case variants included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "model_file.h"
#include "model_scan.h"
#include "part_header.h"
#include "temp_dir.h"

namespace kelvanor {
namespace {

namespace fs = std::filesystem;
using testing::Ref;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// folder + token on disk: each component as written, else the smallest
// name that matches it case-insensitively; a regular file at the end.
std::optional<std::string> FindOnDisk(const std::string& folder, std::string token) {
  std::replace(token.begin(), token.end(), '\\', '/');
  fs::path at = folder;
  std::error_code error;
  if (!fs::is_directory(at, error)) return std::nullopt;
  for (const auto& part : fs::path(token)) {
    const std::string name = part.string();
    std::optional<std::string> best;
    for (const auto& entry : fs::directory_iterator(at, error)) {
      const std::string candidate = entry.path().filename().string();
      if (candidate == name) {
        best = candidate;
        break;
      }
      if (Lower(candidate) == Lower(name) && (!best || candidate < *best)) best = candidate;
    }
    if (!best) return std::nullopt;
    at /= *best;
  }
  if (!fs::is_regular_file(at, error)) return std::nullopt;
  return at.string();
}

// Asked again and again for the same few files: each answer is kept.
bool SameFile(const std::string& a, const std::string& b) {
  static std::map<std::pair<std::string, std::string>, bool> known;
  const auto [it, added] = known.try_emplace({a, b}, false);
  if (added) {
    std::error_code error;
    it->second = fs::equivalent(a, b, error);
  }
  return it->second;
}

struct Expanded {
  std::vector<PartRecord> parts;
  std::int64_t total = 0;
  std::vector<std::string> models_read;
};

// The rules as written: a breadth-first queue of models, every one read
// from disk when its turn comes, every reference looked up in the embedded
// files read so far and then in the six places.
Expanded ExpandInFull(const std::string& library, const std::string& model_dir, const std::string& main) {
  const std::pair<std::string, bool> places[] = {{library + "models/", true},   {library + "parts/", false},
                                                 {library + "parts/s/", false}, {library + "p/", false},
                                                 {library + "p/48/", false},    {model_dir, true}};
  struct Queued {
    std::string path;
    std::size_t section;
    int parent;
  };
  struct Embedded {
    std::string key;
    std::string path;
    std::size_t section;
  };
  std::vector<Queued> queue{{main, 0, -1}};
  std::vector<std::string> files_read;
  std::vector<Embedded> embedded;
  Expanded out;
  auto on_chain = [&](int entry, const std::string& path, std::size_t section) {
    for (int up = entry; up >= 0; up = queue[static_cast<std::size_t>(up)].parent)
      if (SameFile(queue[static_cast<std::size_t>(up)].path, path) &&
          queue[static_cast<std::size_t>(up)].section == section)
        return true;
    return false;
  };
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const Queued model = queue[i];
    StringTable names;
    SilentObserver silent;
    ModelFile file;
    ColourCodes colours;
    ReadModelFile(model.path, names, &colours, silent, file);
    if (std::none_of(files_read.begin(), files_read.end(),
                     [&](const std::string& read) { return SameFile(read, model.path); })) {
      files_read.push_back(model.path);
      if (file.multi_part) {
        for (std::size_t s = 0; s < file.sections.size(); ++s) {
          std::string key = Lower(file.sections[s].name);
          std::replace(key.begin(), key.end(), '\\', '/');
          embedded.push_back({key, model.path, s});
        }
      }
    }
    out.models_read.push_back(model.path + (file.multi_part ? " > " + file.sections[model.section].name : ""));
    for (const std::uint32_t id : file.sections[model.section].references) {
      const std::string token(names.Text(id));
      std::string key = Lower(token);
      std::replace(key.begin(), key.end(), '\\', '/');
      const auto inner =
          std::find_if(embedded.begin(), embedded.end(), [&](const Embedded& e) { return e.key == key; });
      if (inner != embedded.end()) {
        if (!on_chain(static_cast<int>(i), inner->path, inner->section))
          queue.push_back({inner->path, inner->section, static_cast<int>(i)});
        continue;
      }
      for (const auto& [folder, sub_model] : places) {
        const auto path = FindOnDisk(folder, token);
        if (!path) continue;
        if (sub_model) {
          if (!on_chain(static_cast<int>(i), *path, 0)) queue.push_back({*path, 0, static_cast<int>(i)});
          break;
        }
        const auto header = ReadPartHeader(*path, token);
        ++out.total;
        const auto known = std::find_if(out.parts.begin(), out.parts.end(),
                                        [&](const PartRecord& p) { return Lower(p.file_name) == Lower(token); });
        if (known != out.parts.end()) {
          ++known->count;
        } else {
          const std::string number = token.substr(0, token.find('.'));
          out.parts.push_back({header->by_number ? "Part #" + number : header->description, header->bfc, token, 1});
        }
        break;
      }
    }
  }
  return out;
}

std::string Describe(const std::vector<PartRecord>& parts, std::int64_t total) {
  std::string out;
  for (const auto& p : parts)
    out += p.file_name + " x" + std::to_string(p.count) + " \"" + p.description + "\"" + (p.bfc ? " BFC" : "") + "\n";
  return out + "total " + std::to_string(total);
}

// A random small library and set of models. Names are written in random
// letter case; models reference each other at random, so cycles occur.
class ModelMaker {
 public:
  explicit ModelMaker(unsigned seed) : random_(seed) {}

  void Make(const testing::TempDir& dir) {
    const char* parts[] = {"3001.dat", "3003.dat", "3004.dat", "4070.dat", "u9.dat", "stud"};
    for (const char* name : parts) {
      const std::string folders[] = {"parts/", "p/", "parts/s/", "p/48/"};
      const std::string folder = folders[Pick(4)];
      const std::string first = Pick(5) == 0 ? Ref("x.dat") : "0 Part " + std::string(name);
      const std::string bfc = Pick(3) == 0 ? "0 BFC NOCERTIFY" : "0 BFC CERTIFY CCW";
      dir.Write("ldraw/" + folder + Spelled(name), testing::CrLf({first, bfc}));
      names_.push_back((folder == "parts/s/" && Pick(2) == 0 ? "s\\" : "") + std::string(name));
      if (Pick(4) == 0)
        dir.Write("ldraw/parts/" + std::string(name), testing::CrLf({"0 Shadowing " + std::string(name)}));
    }
    names_.push_back("missing.dat");
    first_model_ = names_.size();
    const char* models[] = {"sub1.ldr", "sub2.ldr", "sub3.ldr"};
    for (const char* name : models) names_.push_back(name);
    names_.push_back("lib.ldr");
    names_.push_back("multi.mpd");
    names_.push_back("a.ldr");
    names_.push_back("b.ldr");
    for (const char* name : models) dir.Write("models/" + Spelled(name), Model(false));
    dir.Write("ldraw/models/" + Spelled("lib.ldr"), Model(false));
    dir.Write("models/multi.mpd", "0 FILE a.ldr\r\n" + Model(false) + "0 NOFILE\r\n" + Ref("lost.dat") +
                                      "\r\n0 FILE B.LDR\r\n" + Model(false) + "0 FILE sub1.ldr\r\n" + Model(false));
    dir.Write("models/main.ldr", "0 Main\r\n" + Model(true));
  }

 private:
  std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  std::string Spelled(std::string name) {
    if (Pick(3) == 0)
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
  }

  // Up to two references to models in a sub-model (more would make the
  // full expansion large), four in the main model, any number to parts, in
  // random order and case.
  std::string Model(bool main) {
    std::string text;
    int model_refs = 0;
    const std::size_t lines = Pick(main ? 16 : 7);
    for (std::size_t k = 0; k < lines; ++k) {
      const std::size_t n = Pick(names_.size());
      if (n >= first_model_ && model_refs++ >= (main ? 4 : 2)) continue;
      text += (Pick(4) == 0 ? "0 comment\r\n" : "") + Ref(Spelled(names_[n])) + "\r\n";
    }
    return text;
  }

  std::mt19937 random_;
  std::vector<std::string> names_;
  std::size_t first_model_ = 0;  // names_ from here on are models
};

TEST(FullExpansion, ScanGivesTheResultsOfReadingEveryReference) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing::TempDir dir;
    ModelMaker(seed).Make(dir);
    const std::string library = dir.path() + "ldraw/";
    const std::string models = dir.path() + "models/";
    const Expanded expected = ExpandInFull(library, models, models + "main.ldr");

    SilentObserver silent;
    ModelScan scan(library, models, silent);
    ASSERT_TRUE(scan.Run(models + "main.ldr"));
    EXPECT_EQ(Describe(scan.parts(), scan.total_parts()), Describe(expected.parts, expected.total));
    EXPECT_EQ(scan.ModelsRead(), expected.models_read);
  }
}

}  // namespace
}  // namespace kelvanor
