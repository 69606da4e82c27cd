// One prepared statement of the history's database, finalised on every path out of its scope. Every value
// from outside (names, addresses, labels, keys) reaches the database only as a bound parameter. Only portable
// code lives here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace pondwick::history {

class Statement {
public:
    // Prepares `sql` (one statement); Ok() says whether that worked.
    Statement(sqlite3* database, std::string_view sql);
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
    bool m_bound = true;
    bool m_failed = false;
    int m_code = 0;
    std::string m_message;
};

// Runs statements without parameters (the layout, pragmas, BEGIN and COMMIT). Returns the database's result
// code: SQLITE_OK (0) when all of them ran.
int Execute(sqlite3* database, const char* sql);

} // namespace pondwick::history
