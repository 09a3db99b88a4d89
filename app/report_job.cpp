#include "report_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "build_info.h"
#include "clock.h"
#include "safe_file.h"
#include "text.h"

namespace kelvanor {

std::string ModelFolder(const std::string& model_path) {
  const auto slash = model_path.rfind('/');
  return slash == std::string::npos ? std::string() : model_path.substr(0, slash + 1);
}

std::string WithTrailingSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::optional<std::string> CannotRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return path + ": " + std::strerror(errno);
  struct stat st {};
  const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  ::close(fd);
  if (folder) return path + ": " + std::strerror(EISDIR);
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
