#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace selvaro {

// What a failure's number is: the same number means one thing as an errno
// and another as an SQLite result code (13: permission denied, disk full).
enum class FailureNumber {
    Unnamed, // a number of the program's own, or one the layer did not name
    Errno,
    SqliteCode,
};

// A failure travels up to the window with its number and description, which
// the window shows to the operator. Numbers come from the layer that failed
// (SQLite's result codes for the catalog, errno for files), which says so.
struct Failure
{
    int number = 0;
    QString description;
    FailureNumber kind = FailureNumber::Unnamed;

    bool operator==(const Failure&) const = default;
};

// Either a value or the failure that prevented it.
template <typename T>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }

    const Failure& failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, Failure> m_state;
};

struct Done
{
};

// The result of an operation that yields nothing but may fail.
using Status = Result<Done>;

inline Status Succeeded()
{
    return Done{};
}

} // namespace selvaro
