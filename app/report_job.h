#pragma once

#include <optional>
#include <string>

#include "model_scan.h"
#include "report_writer.h"

namespace kelvanor {

/// The folder part of a model path: everything up to and including its last
/// "/", or "" for a bare file name.
std::string ModelFolder(const std::string& model_path);

/// The library root with the "/" that the library's folders are appended to.
std::string WithTrailingSlash(std::string folder);

/// Why a file cannot be opened for reading ("path: reason"), or nothing.
std::optional<std::string> CannotRead(const std::string& path);

/// The report's header for a model: now, this program, its addresses.
ReportHeader MakeReportHeader(const std::string& model_path);

/// The report text for a finished scan of model_path.
std::string ReportText(const std::string& model_path, const ModelScan& scan);

/// Writes that report to report_path as it is made, whole or not at all
/// (see FileWriter): nothing, or "path: reason".
std::optional<std::string> WriteReportFile(const std::string& report_path, const std::string& model_path,
                                           const ModelScan& scan);

/// What a run says when memory ran out.
inline constexpr const char* kOutOfMemory = "out of memory";

}  // namespace kelvanor
