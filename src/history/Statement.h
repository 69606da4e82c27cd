// Prepared statements of the history's database: one use of a statement, given back (or finalised) on every
// path out of its scope, and the handle's statements kept prepared. Every value from outside (names,
// addresses, labels, keys) reaches the database only as a bound parameter. Only portable code lives here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace pondwick::history {

// The statements a handle runs again and again, prepared once each: preparing costs more than running one of
// them. Finalises them at its end, which must come before the database is closed.
class StatementCache {
public:
    explicit StatementCache(sqlite3* database) : m_database(database) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    sqlite3* Database() const { return m_database; }
    // The statement for `sql`, prepared on first use; null when it cannot be prepared (the database's error
    // then says why).
    sqlite3_stmt* Get(std::string_view sql);

private:
    sqlite3* m_database;
    std::map<std::string, sqlite3_stmt*, std::less<>> m_statements; // owned
};

class Statement {
public:
    // Prepares `sql` (one statement) for this one use; Ok() says whether that worked.
    Statement(sqlite3* database, std::string_view sql);
    // Uses the cache's statement for `sql`, and resets it for the next use at the end. One use of a statement
    // at a time.
    Statement(StatementCache& cache, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return m_statement != nullptr && m_bound; }

    // Parameters count from 1, as in the text (?1, ?2...). A failed bind makes Ok() false.
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, std::int64_t value);

    // Moves to the next row: true while there is one. False at the end and on failure; Failed() tells them
    // apart.
    bool Next();
    // Runs a statement that returns no rows. True when it ran to its end.
    bool Run();
    bool Failed() const { return m_failed; }
    // The database's result code and text for the first failure (preparing, binding or running).
    int Code() const { return m_code; }
    const std::string& Message() const { return m_message; }

    // Columns of the current row, counted from 0.
    std::int64_t Int(int column) const;
    std::string Text(int column) const;

private:
    void Fail(int code);

    sqlite3* m_database;
    sqlite3_stmt* m_statement = nullptr;
    bool m_cached = false; // m_statement is the cache's: reset, not finalised, at the end
    bool m_bound = true;
    bool m_failed = false;
    int m_code = 0;
    std::string m_message;
};

// Runs statements without parameters (the layout, pragmas, BEGIN and COMMIT). Returns the database's result
// code: SQLITE_OK (0) when all of them ran.
int Execute(sqlite3* database, const char* sql);

} // namespace pondwick::history
