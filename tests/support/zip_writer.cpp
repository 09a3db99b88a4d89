#include "zip_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace kelvanor::testing {
namespace {

void Put(std::string& out, std::uint64_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out += static_cast<char>(value >> (8 * k) & 0xFF);
}

std::string Deflated(const std::string& data) {
  z_stream stream{};
  // Raw deflate, as zip archives hold it.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

std::string MakeZip(const std::vector<ZipEntry>& entries) {
  std::string archive, directory;
  for (const ZipEntry& entry : entries) {
    const std::string body = entry.deflate ? Deflated(entry.data) : entry.data;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()));
    const std::uint64_t size = entry.claimed_size.value_or(entry.data.size());
    const bool large = size >= 0xFFFFFFFF;  // a size only the zip64 extra field holds
    const auto header = [&](std::string& out, bool central) {
      Put(out, central ? 0x02014b50 : 0x04034b50, 4);
      if (central) Put(out, 45, 2);  // made by
      Put(out, large ? 45 : 20, 2);  // needed to extract
      Put(out, 0, 2);                // flags
      Put(out, entry.deflate ? 8 : 0, 2);
      Put(out, 0, 4);  // time and date
      Put(out, crc, 4);
      Put(out, large ? 0xFFFFFFFF : body.size(), 4);
      Put(out, large ? 0xFFFFFFFF : size, 4);
      Put(out, entry.name.size(), 2);
      Put(out, large ? 20 : 0, 2);  // extra field
      if (central) {
        Put(out, 0, 2);  // comment
        Put(out, 0, 2);  // disk
        Put(out, 0, 2);  // internal attributes
        Put(out, 0, 4);  // external attributes
        Put(out, archive.size(), 4);
      }
      out += entry.name;
      if (large) {
        Put(out, 1, 2);
        Put(out, 16, 2);
        Put(out, size, 8);
        Put(out, body.size(), 8);
      }
    };
    header(directory, true);
    header(archive, false);
    archive += body;
  }
  const std::size_t directory_at = archive.size();
  archive += directory;
  Put(archive, 0x06054b50, 4);
  Put(archive, 0, 4);  // disks
  Put(archive, entries.size(), 2);
  Put(archive, entries.size(), 2);
  Put(archive, directory.size(), 4);
  Put(archive, directory_at, 4);
  Put(archive, 0, 2);  // comment
  return archive;
}

}  // namespace kelvanor::testing
