#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "part_table.h"

namespace kelvanor {

/// The parts as CSV (RFC 4180, CR LF lines): a header line
/// part,description,bfc,count and one row per part in part-number order.
std::string FormatCsv(const std::vector<PartRecord>& parts);

/// The parts as one JSON object {"model", "total", "parts": [...]} with
/// part, file, description, bfc and count per part, in part-number order.
std::string FormatJson(const std::string& model_path, const std::vector<PartRecord>& parts, std::int64_t total_parts);

}  // namespace kelvanor
