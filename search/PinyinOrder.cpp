#include "search/PinyinOrder.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>

namespace selvaro::search {

namespace {

struct CloseCollator
{
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

} // namespace

namespace {

// The collation keys of the places first .. last - 1, each ending with a zero
// byte so that keys compare as C strings, all in one buffer.
struct Keys
{
    std::vector<uint8_t> bytes;
    std::vector<quint32> starts;
    const char* Of(std::size_t at) const { return reinterpret_cast<const char*>(bytes.data() + starts[at]); }
};

bool makeKeys(Keys& keys, std::size_t first, std::size_t last,
              const std::function<QStringView(std::size_t)>& textAt, const std::atomic_bool* stop)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCollator, CloseCollator> collator(ucol_open("zh_CN", &status));
    if (U_FAILURE(status) || !collator)
        return false;
    // Room for keys of about 24 bytes; grown by half at a time, so that
    // the buffer holds little room beyond them and growing it holds little
    // more than it at once.
    keys.bytes.resize((last - first) * 24);
    keys.starts.reserve(last - first);
    std::size_t used = 0;
    for (std::size_t at = first; at < last; ++at) {
        if (stop != nullptr && at % 1024 == 0 && stop->load(std::memory_order_relaxed))
            return false;
        const QStringView text = textAt(at);
        const auto made = [&] {
            return std::size_t(ucol_getSortKey(collator.get(), text.utf16(), int32_t(text.size()),
                                               keys.bytes.data() + used,
                                               int32_t(std::min<std::size_t>(keys.bytes.size() - used, INT32_MAX))));
        };
        std::size_t length = made();
        if (used + length > keys.bytes.size()) {
            keys.bytes.resize(std::max(keys.bytes.size() + keys.bytes.size() / 2, used + length));
            length = made();
        }
        // Past 4 GB of keys the order given stays.
        if (used > std::numeric_limits<quint32>::max())
            return false;
        keys.starts.push_back(quint32(used));
        used += length;
    }
    return true;
}

// Places first .. last - 1 in key order, equal keys in the order given.
std::vector<int> sortedPlaces(const Keys& keys, std::size_t first, std::size_t last)
{
    std::vector<int> order(last - first);
    std::iota(order.begin(), order.end(), int(first));
    std::stable_sort(order.begin(), order.end(), [&](int left, int right) {
        return std::strcmp(keys.Of(std::size_t(left) - first), keys.Of(std::size_t(right) - first)) < 0;
    });
    return order;
}

} // namespace

std::vector<int> PinyinOrder(std::size_t count, const std::function<QStringView(std::size_t)>& textAt,
                             const std::atomic_bool* stop)
{
    std::vector<int> given(count);
    std::iota(given.begin(), given.end(), 0);
    // Two halves at once, each with its collator, then merged: the operator
    // waits for the first sort of a large list. Without the collation data,
    // the order given stays.
    const std::size_t middle = count / 2;
    Keys firstKeys;
    Keys secondKeys;
    std::vector<int> second;
    std::future<bool> secondHalf = std::async(std::launch::async, [&] {
        if (!makeKeys(secondKeys, middle, count, textAt, stop))
            return false;
        second = sortedPlaces(secondKeys, middle, count);
        return true;
    });
    const bool firstMade = makeKeys(firstKeys, 0, middle, textAt, stop);
    std::vector<int> first = firstMade ? sortedPlaces(firstKeys, 0, middle) : std::vector<int>();
    const bool secondMade = secondHalf.get();
    if (stop != nullptr && stop->load(std::memory_order_relaxed))
        return {};
    if (!firstMade || !secondMade)
        return given;
    const auto keyOf = [&](int place) {
        return std::size_t(place) < middle ? firstKeys.Of(std::size_t(place)) : secondKeys.Of(std::size_t(place) - middle);
    };
    std::vector<int> order;
    order.reserve(count);
    // Ties go to the first half: equal texts stay in the order given.
    std::merge(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(order),
               [&](int left, int right) { return std::strcmp(keyOf(left), keyOf(right)) < 0; });
    return order;
}

} // namespace selvaro::search
