#pragma once

#include <sqlite3.h>

namespace selvaro {

// The name of the file layer the catalog is opened through: the system's
// own, except that it can read the catalog file ahead in large blocks while
// a ReadAhead lives. Registered on the first call.
const char* ReadAheadLayerName();

// While it lives, reads of the main file of `handle` (opened through the
// layer above) are served from blocks of 256 KB, one system call each, where
// SQLite asks for each page of 4 KB apart: reading a whole catalog, those
// calls were a sixth of the time. For one statement that reads the table
// through, inside its read transaction: a block is dropped whenever a lock
// changes or the file is written, so that nothing read ahead is older than
// what SQLite would read. Without the layer (another name), it does nothing.
class ReadAhead
{
public:
    explicit ReadAhead(sqlite3* handle);
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead();

private:
    sqlite3* const m_handle;
};

} // namespace selvaro
