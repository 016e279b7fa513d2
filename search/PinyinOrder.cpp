#include "PinyinOrder.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

namespace selvaro::search {

namespace {

struct CloseCollator
{
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

} // namespace

std::vector<int> PinyinOrder(std::size_t count, const std::function<QStringView(std::size_t)>& textAt,
                             const std::atomic_bool* stop)
{
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCollator, CloseCollator> collator(ucol_open("zh_CN", &status));
    // Without the collation data, the order given stays.
    if (U_FAILURE(status) || !collator)
        return order;

    // Each key ends with a zero byte, so keys compare as C strings.
    std::vector<uint8_t> keys(count * 32);
    std::vector<std::size_t> starts;
    starts.reserve(count);
    std::size_t used = 0;
    for (std::size_t at = 0; at < count; ++at) {
        if (stop != nullptr && at % 1024 == 0 && stop->load(std::memory_order_relaxed))
            return {};
        const QStringView text = textAt(at);
        const auto made = [&] {
            return std::size_t(ucol_getSortKey(collator.get(), text.utf16(), int32_t(text.size()), keys.data() + used,
                                               int32_t(std::min<std::size_t>(keys.size() - used, INT32_MAX))));
        };
        std::size_t length = made();
        if (used + length > keys.size()) {
            keys.resize(std::max(keys.size() * 2, used + length));
            length = made();
        }
        starts.push_back(used);
        used += length;
    }
    const auto key = [&](int place) { return reinterpret_cast<const char*>(keys.data() + starts[std::size_t(place)]); };
    std::stable_sort(order.begin(), order.end(), [&](int left, int right) { return std::strcmp(key(left), key(right)) < 0; });
    return order;
}

} // namespace selvaro::search
