// Puts numbers and tags into byte buffers, low or high byte first, as each file format wants them.

#include "bytes.h"

#include <stdexcept>

namespace makeassets {

[[noreturn]] void fail(const std::string& message)
{
    throw std::runtime_error(message);
}

void put16le(ByteVector& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32le(ByteVector& out, std::uint32_t v)
{
    put16le(out, v & 0xFFFFu);
    put16le(out, v >> 16);
}

void put16be(ByteVector& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void put32be(ByteVector& out, std::uint32_t v)
{
    put16be(out, v >> 16);
    put16be(out, v & 0xFFFFu);
}

void putText(ByteVector& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace makeassets
