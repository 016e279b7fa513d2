#pragma once

namespace selvaro {

// Has the memory that work off the window's thread frees given back to the
// system, or to the next work, rather than kept aside. By default the C
// library gives each thread that allocates a heap of its own (the reader of
// the list, the index, the title order, each search), and raises the size
// from which blocks come straight from the system to that of each large
// block freed: the memory each thread freed then stays with it. On a
// catalog of a million movies that was more than the listing itself.
// Here every thread shares one heap, and blocks of a megabyte and more (the
// listing's buffers, the search's results) are taken from the system and
// given back to it when freed.
void ReturnLargeBlocksWhenFreed();

} // namespace selvaro
