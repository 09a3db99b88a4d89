#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "part_table.h"

namespace kelvanor {

/// The header lines of a report that do not come from the scan.
struct ReportHeader {
  std::string model_path;    ///< the main model as the user gave it
  std::string generated_at;  ///< date and time text
  std::string program;       ///< program name and version
  std::string website;
  std::string email;
};

/// Column widths in characters, from the longest text of each column.
struct ColumnWidths {
  std::size_t description;
  std::size_t part_number;
  std::size_t count;
};
ColumnWidths ComputeWidths(const std::vector<PartRecord>& parts);

/// Receives a text piece by piece, in order.
using TextSink = std::function<void(std::string_view)>;

/// The report: header, total, and the parts sorted by name, by part number
/// and by count, every line ended by CR LF. It goes to sink as it is made,
/// so that a long report is never held whole.
void WriteReport(const ReportHeader& header, const std::vector<PartRecord>& parts, std::int64_t total_parts,
                 const TextSink& sink);

/// The whole report text, as WriteReport makes it.
std::string FormatReport(const ReportHeader& header, const std::vector<PartRecord>& parts, std::int64_t total_parts);

}  // namespace kelvanor
