// Byte buffers and the little- and big-endian writers the PNG, GIF and WAV
// files share, and the one way the generator gives up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace makeassets {

using ByteVector = std::vector<std::uint8_t>;

[[noreturn]] void fail(const std::string& message);

void put16le(ByteVector& out, std::uint32_t v);
void put32le(ByteVector& out, std::uint32_t v);
void put16be(ByteVector& out, std::uint32_t v);
void put32be(ByteVector& out, std::uint32_t v);
void putText(ByteVector& out, std::string_view text);

} // namespace makeassets
