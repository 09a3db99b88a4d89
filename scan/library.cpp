#include "library.h"

#include <algorithm>

#include "text.h"

namespace kelvanor {
namespace {

constexpr const char* kPartFolders[] = {"parts/", "parts/s/", "p/", "p/48/"};

std::optional<fs::Identity> IdentityOfFolder(const std::string& folder) {
  return fs::IdentityOf(folder.empty() ? "." : folder);
}

// The folder of a path, ending in "/" (empty for the current folder).
std::string FolderOf(const std::string& path) {
  std::size_t end = path.size();
  while (end > fs::RootLength(path) && !fs::IsSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

}  // namespace

std::unique_ptr<Library> Library::Open(const Options& opts, std::string& error) {
  std::unique_ptr<Library> library(new Library);
  Library& lib = *library;
  const std::string named_by = opts.root_origin.empty() ? "" : " (" + opts.root_origin + ")";
  const std::string origin = "the library" + named_by, models_origin = "the library's models" + named_by;
  std::string bare = opts.root;
  while (bare.size() > fs::RootLength(bare) && fs::IsSeparator(bare.back())) bare.pop_back();
  const bool zipped = !bare.empty() && fs::KindOf(bare) == fs::Kind::kFile;
  std::uint32_t first_on_disk = 0;
  if (zipped) {
    std::unique_ptr<ZipTree> zip = ZipTree::Open(bare, 0, error);
    if (!zip) {
      error = bare + ": " + error;
      return nullptr;
    }
    // LDraw's complete.zip holds the library in its top folder ldraw/.
    const std::string top = zip->HasFolder("parts/") ? "" : "ldraw/";
    first_on_disk = zip->end_number();
    // The unofficial parts come as ldrawunf.zip, kept beside it.
    std::unique_ptr<ZipTree> unofficial;
    if (const auto beside = PathLookup().FindFile(FolderOf(bare), "ldrawunf.zip")) {
      std::string unused;
      unofficial = ZipTree::Open(*beside, first_on_disk, unused);
      if (unofficial) first_on_disk = unofficial->end_number();
    }
    lib.disk_ = std::make_unique<FolderTree>(first_on_disk);
    lib.root_ = {zip.get(), top};
    lib.AddPlace(*zip, top + "models/", true, models_origin);
    for (const char* folder : kPartFolders) lib.AddPlace(*zip, top + folder, false, origin);
    if (opts.model_dir) lib.AddPlace(*lib.disk_, *opts.model_dir, true, "the model's folder");
    for (const char* folder : kPartFolders) {
      if (unofficial)
        lib.AddPlace(*unofficial, folder, false, "the unofficial parts beside the library");
      else
        lib.AddPlace(*zip, top + "Unofficial/" + folder, false, origin);
    }
    lib.zips_.push_back(std::move(zip));
    if (unofficial) lib.zips_.push_back(std::move(unofficial));
  } else {
    lib.disk_ = std::make_unique<FolderTree>();
    const std::string& root = opts.root;
    lib.root_ = {lib.disk_.get(), root};
    lib.AddPlace(*lib.disk_, root + "models/", true, models_origin);
    for (const char* folder : kPartFolders) lib.AddPlace(*lib.disk_, root + folder, false, origin);
    if (opts.model_dir) lib.AddPlace(*lib.disk_, *opts.model_dir, true, "the model's folder");
    for (const char* folder : kPartFolders) lib.AddPlace(*lib.disk_, root + "Unofficial/" + folder, false, origin);
  }
  const EntryPrefixes prefixes{zipped ? std::nullopt : std::optional<std::string>(opts.root), opts.model_dir,
                               opts.home};
  for (const SearchEntry& entry : opts.extra) {
    if (const auto folder = SearchEntryFolder(entry.text, prefixes))
      lib.AddUserFolder(*folder, entry.origin);
    else
      lib.left_out_.push_back(
          {entry.text, entry.origin,
           text::ToLower(entry.text).find("<skip>") != std::string::npos ? "skipped" : "names no folder for this run"});
  }
  return library;
}

std::unique_ptr<Library> Library::Folder(const std::string& root, std::optional<std::string> model_dir) {
  std::string unused;
  return Open({root, "", std::move(model_dir), {}, std::nullopt}, unused);
}

void Library::AddPlace(FileTree& tree, std::string folder, bool sub_model, std::string origin) {
  std::string shown =
      &tree == disk_.get() ? (folder.empty() ? "./" : folder) : static_cast<ZipTree&>(tree).path() + "/" + folder;
  if (&tree == disk_.get())
    if (const auto identity = IdentityOfFolder(folder)) searched_.push_back(*identity);
  places_.push_back({{&tree, std::move(folder)}, sub_model, std::move(shown), std::move(origin)});
}

void Library::AddUserFolder(const std::string& folder, const std::string& origin) {
  const auto found = disk_->FindFolder(folder);
  const auto identity = found ? IdentityOfFolder(*found) : std::nullopt;
  if (!identity) {
    left_out_.push_back({folder, origin, "not there"});
    return;
  }
  if (std::find(searched_.begin(), searched_.end(), *identity) != searched_.end()) {
    left_out_.push_back({folder, origin, "searched already"});
    return;
  }
  AddPlace(*disk_, *found, false, origin);
  // The layout of the unofficial folder: parts and primitives below.
  for (const char* below : {"parts/", "p/"}) {
    const auto inner = disk_->FindFolder(*found + below);
    const auto inner_identity = inner ? IdentityOfFolder(*inner) : std::nullopt;
    if (inner_identity && std::find(searched_.begin(), searched_.end(), *inner_identity) == searched_.end())
      AddPlace(*disk_, *inner, false, origin);
  }
}

std::vector<std::string> Library::PartFolderPaths(const std::string& root) {
  std::vector<std::string> folders;
  for (const char* unofficial : {"", "Unofficial/"})
    for (const char* folder : kPartFolders) folders.push_back(root + unofficial + folder);
  return folders;
}

std::vector<TreeFolder> Library::PartFolders() const {
  std::vector<TreeFolder> folders;
  for (const Place& place : places_)
    if (!place.sub_model) folders.push_back(place.where);
  return folders;
}

std::unique_ptr<LineReader> Library::OpenColourTable() const {
  const auto file = root_.tree->Find(root_.folder, "LDConfig.ldr");
  if (!file) return nullptr;
  return root_.tree->Open(*file, 64 * 1024);
}

}  // namespace kelvanor
