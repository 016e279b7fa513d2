#pragma once

#include <QStringView>

#include <atomic>
#include <functional>
#include <vector>

namespace selvaro::search {

// The places 0 .. count - 1 in the order of their texts under the Chinese
// collation (pinyin order, as QCollator sorts for zh_CN), equal texts in the
// order given. Each text's collation key is made once, all of them in one
// buffer: a key object per text would cost several times the room, and a
// collator call per comparison many times the time.
// When `stop` turns true meanwhile (the order is no longer wanted), returns
// at once with an empty order.
std::vector<int> PinyinOrder(std::size_t count, const std::function<QStringView(std::size_t)>& textAt,
                             const std::atomic_bool* stop = nullptr);

} // namespace selvaro::search
