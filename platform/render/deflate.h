#pragma once
// The zlib streams inside PNG files. Built on zlib where the toolchain has it; elsewhere (the
// browser build) pictures are written uncompressed, as stored blocks, and only such pictures
// can be read back.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

// A zlib stream holding `raw`, into `packed`; false when the compressor fails.
bool deflateBytes(const std::vector<uint8_t>& raw, std::vector<uint8_t>& packed);

// Unpacks `packed` into `out`, which has the expected size. Bytes past the expected end are
// tolerated. False with the reason in `why` when the data is corrupt or cut short.
bool inflateBytes(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out, std::string& why);

// The CRC-32 that PNG chunks carry.
uint32_t crc32Of(const uint8_t* data, size_t size);

} // namespace eng
