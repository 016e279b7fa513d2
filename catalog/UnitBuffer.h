#pragma once

#include <cstddef>

namespace selvaro {

// UTF-16 units in one block that grows in place. A large block comes
// straight from the system, and growing it moves its pages rather than
// copying them (realloc, mremap); the room beyond the units is never
// touched, so it takes no memory until it is written. A vector copies its
// whole contents at every growth and fills new room with zeros first: on a
// catalog of a million movies that was a tenth of reading its listing.
class UnitBuffer
{
public:
    UnitBuffer() = default;
    UnitBuffer(UnitBuffer&& other) noexcept;
    UnitBuffer& operator=(UnitBuffer&& other) noexcept;
    UnitBuffer(const UnitBuffer&) = delete;
    UnitBuffer& operator=(const UnitBuffer&) = delete;
    ~UnitBuffer();

    const char16_t* Data() const { return m_data; }
    char16_t* Data() { return m_data; }
    std::size_t Size() const { return m_size; }

    // Room for at least `units` units in all, the size unchanged: the units
    // beyond it may then be written and taken in with Resize. Throws
    // std::bad_alloc when memory runs out, as a vector does.
    void Reserve(std::size_t units);
    // At most the room reserved.
    void Resize(std::size_t units) { m_size = units; }
    // Gives the room beyond the units back.
    void ShrinkToFit();

private:
    void Reallocate(std::size_t units);

    char16_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

} // namespace selvaro
