/*
 * Owns one malloc'd block of char16_t units with a size and a capacity. Reserve grows the block
 * through realloc and Resize moves the size within it. ShrinkToFit trims the block or frees it,
 * and the destructor and move assignment free it.
 */
#include "catalog/UnitBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

namespace selvaro {

UnitBuffer::UnitBuffer(UnitBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{
}

UnitBuffer& UnitBuffer::operator=(UnitBuffer&& other) noexcept
{
    if (this != &other) {
        std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

UnitBuffer::~UnitBuffer()
{
    std::free(m_data);
}

void UnitBuffer::Reserve(std::size_t units)
{
    // Reserve(3001) at capacity 3000 grows the block to 6000 units, and Reserve(10) on an empty
    // buffer grows it to 2048.
    if (units > m_capacity)
        Reallocate(std::max({units, 2 * m_capacity, std::size_t(2048)}));
}

void UnitBuffer::ShrinkToFit()
{
    if (m_size == 0) {
        std::free(std::exchange(m_data, nullptr));
        m_capacity = 0;
    } else if (m_size < m_capacity) {
        Reallocate(m_size);
    }
}

void UnitBuffer::Reallocate(std::size_t units)
{
    if (units > std::size_t(-1) / sizeof(char16_t))
        throw std::bad_alloc();
    void* grown = std::realloc(m_data, units * sizeof(char16_t));
    // A failed realloc leaves the old block in place, so the buffer stays exactly as it was.
    if (grown == nullptr)
        throw std::bad_alloc();
    m_data = static_cast<char16_t*>(grown);
    m_capacity = units;
}

} // namespace selvaro
