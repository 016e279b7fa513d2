// Holds the catalog busy the way another program on the server would, until
// told to let go:
//   reader: inside a transaction that has read the table (a SHARED lock);
//   writer: inside a transaction that has written a row (a RESERVED lock).
// Prints "locked" once the lock is held; on a line "release" (or the end of
// its input) it rolls back, prints "released" and ends.
//
// Usage: selvaro_catalog_locker <database file> <reader|writer>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

bool run(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        return false;
    }
    int code = SQLITE_ROW;
    while (code == SQLITE_ROW)
        code = sqlite3_step(statement);
    if (code != SQLITE_DONE)
        std::fprintf(stderr, "%s: %d %s\n", sql, code, sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return code == SQLITE_DONE;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3 || (std::strcmp(argv[2], "reader") != 0 && std::strcmp(argv[2], "writer") != 0)) {
        std::fprintf(stderr, "usage: selvaro_catalog_locker <database file> <reader|writer>\n");
        return 2;
    }
    const bool writer = std::strcmp(argv[2], "writer") == 0;

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "open %s: %s\n", argv[1], db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return 1;
    }

    const bool locked = writer
        ? run(db, "BEGIN IMMEDIATE") && run(db, "INSERT INTO mov (type, ul, name, man, page, date, note) "
                                                "VALUES ('x', 'x', 'locker', 'x', 'x', 'x', 'x')")
        : run(db, "BEGIN") && run(db, "SELECT count(*) FROM mov");
    if (!locked) {
        sqlite3_close(db);
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line) && line != "release") {
    }

    const bool released = run(db, "ROLLBACK");
    sqlite3_close(db);
    if (!released)
        return 1;
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}
