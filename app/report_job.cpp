#include "report_job.h"

#include <cerrno>
#include <cstring>

#include "build_info.h"
#include "clock.h"
#include "file_system.h"
#include "safe_file.h"
#include "text.h"

namespace kelvanor {

std::string ModelFolder(const std::string& model_path) {
  std::size_t end = model_path.size();
  while (end > 0 && !fs::IsSeparator(model_path[end - 1])) --end;
  return model_path.substr(0, end);
}

std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || !fs::IsSeparator(folder.back())) folder += '/';
  return folder;
}

std::optional<std::string> CannotRead(const std::string& path) {
  const int file = fs::OpenForReading(path);
  const int error = errno;
  // A folder cannot be read as a model, whether or not it can be opened.
  const bool folder = fs::KindOf(path) == fs::Kind::kFolder;
  if (file >= 0) fs::Close(file);
  if (folder) return path + ": " + std::strerror(EISDIR);
  if (file < 0) return path + ": " + std::strerror(error);
  return std::nullopt;
}

ReportHeader MakeReportHeader(const std::string& model_path) {
  // The report is UTF-8 even when the path's bytes are not.
  return {text::DecodeFileText(model_path), LocalDateTimeText(),
          std::string(build::kProgramName) + " " + build::kVersion, build::kWebsite, build::kEmail};
}

std::string ReportText(const std::string& model_path, const ModelScan& scan) {
  return FormatReport(MakeReportHeader(model_path), scan.parts(), scan.total_parts());
}

std::optional<std::string> WriteReportFile(const std::string& report_path, const std::string& model_path,
                                           const ModelScan& scan) {
  FileWriter file(report_path);
  if (file.error()) return file.error();
  WriteReport(MakeReportHeader(model_path), scan.parts(), scan.total_parts(),
              [&file](std::string_view piece) { file.Write(piece); });
  return file.Commit();
}

}  // namespace kelvanor
