// One module report as it travels: [command][sub-command][data length][data], little-endian fields.
#pragma once

#include "Oru/Wy/Core/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Oru::DevireController::Tessolan {

struct Protocol
{
    // Command, sub-command and data length.
    static constexpr std::size_t Header = 3;
    // Every report a module sends is read as this many bytes.
    static constexpr std::size_t ReportSize = 64;
};

namespace LittleEndian {

inline void Write16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}

inline uint16_t Read16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

} // namespace LittleEndian

// A command and its sub-command as one number, as the command structs name their requests.
constexpr uint16_t CommandKey(uint8_t command, uint8_t subCommand)
{
    return static_cast<uint16_t>(command << 8 | subCommand);
}

// The accessors every report layout shares. A layout is a standard-layout
// struct of bytes only, starting with cmd, sub and len, so that its object
// representation is the report itself.
template <typename Layout>
struct ReportAccess
{
    uint8_t GetCommand() const { return Self().cmd; }
    uint8_t GetSubCommand() const { return Self().sub; }
    std::size_t GetDataSize() const { return Self().len; }
    // The bytes to write: the header and the data length's worth of data.
    std::size_t GetSize() const { return Protocol::Header + Self().len; }
    const uint8_t* GetBytes() const { return reinterpret_cast<const uint8_t*>(&Self()); }
    // Whether the command and sub-command are those of `key` (a CommandKey).
    bool IsCommand(uint16_t key) const { return CommandKey(Self().cmd, Self().sub) == key; }

private:
    const Layout& Self() const { return static_cast<const Layout&>(*this); }
};

// Any report, with room for the most data a report carries.
struct Packet : ReportAccess<Packet>
{
    static constexpr uint32_t Capacity = 61;

    // The data is zero; a length above Capacity is a PreCondition failure.
    Packet(uint8_t command, uint8_t subCommand, uint32_t length);
    // A copy of the first bytes of a report (at most the packet's size); the rest stays zero.
    static Packet FromReport(const void* report, std::size_t size);

    uint8_t cmd;
    uint8_t sub;
    uint8_t len;
    uint8_t data[Capacity];

private:
    static uint8_t CheckedLength(uint32_t len);
};

// A header whose data length is 0.
struct PacketWithoutData : ReportAccess<PacketWithoutData>
{
    PacketWithoutData(uint8_t command, uint8_t subCommand) : cmd(command), sub(subCommand), len(0) {}

    uint8_t cmd;
    uint8_t sub;
    uint8_t len;
};

// A report carrying up to `capacity` values of T; integers travel little-endian,
// other values byte for byte.
template <std::size_t capacity, typename T>
struct PacketWith : ReportAccess<PacketWith<capacity, T>>
{
    static_assert(capacity * sizeof(T) <= Packet::Capacity, "more data than a report carries");
    static_assert(std::is_integral_v<T> || (std::is_trivially_copyable_v<T> && alignof(T) == 1),
                  "values must have a byte layout");

    // The data length is `count` values; the data is zero.
    PacketWith(uint8_t command, uint8_t subCommand, int count) : cmd(command), sub(subCommand), len(0), data{}
    {
        PRECONDITION(count >= 0);
        PRECONDITION(static_cast<std::size_t>(count) <= capacity);
        len = static_cast<uint8_t>(static_cast<std::size_t>(count) * sizeof(T));
    }

    // Copies `count` values from the start of the data; the data length stays.
    void SetData(const T* values, std::size_t count)
    {
        PRECONDITION(values);
        PRECONDITION(count <= capacity);
        for (std::size_t i = 0; i < count; ++i) {
            uint8_t* at = data + i * sizeof(T);
            if constexpr (std::is_integral_v<T>) {
                using Unsigned = std::make_unsigned_t<T>;
                auto value = static_cast<Unsigned>(values[i]);
                for (std::size_t b = 0; b < sizeof(T); ++b) {
                    at[b] = static_cast<uint8_t>(value & 0xFF);
                    value = static_cast<Unsigned>(value >> 8);
                }
            } else {
                std::memcpy(at, &values[i], sizeof(T));
            }
        }
    }

    uint8_t cmd;
    uint8_t sub;
    uint8_t len;
    uint8_t data[capacity * sizeof(T)];
};

} // namespace Oru::DevireController::Tessolan
