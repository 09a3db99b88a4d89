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

}  // namespace kelvanor
