// Prepared statements over SQLite. Only portable code lives here.
#include "history/Statement.h"

#include <sqlite3.h>

namespace pondwick::history {

Statement::Statement(sqlite3* database, std::string_view sql) : m_database(database) {
    const int result =
        sqlite3_prepare_v2(database, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr);
    if (result != SQLITE_OK) {
        Fail(result);
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

Statement::Statement(StatementCache& cache, std::string_view sql)
    : m_database(cache.Database()), m_statement(cache.Get(sql)), m_cached(true) {
    if (m_statement == nullptr) {
        Fail(sqlite3_errcode(m_database));
    }
}

Statement::~Statement() {
    if (m_cached && m_statement != nullptr) {
        // Ends the use (a reader's snapshot among it) and drops the bound copies of outside text.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    } else if (!m_cached) {
        sqlite3_finalize(m_statement);
    }
}

void Statement::Fail(int code) {
    if (!m_failed) {
        m_failed = true;
        m_code = code;
        // Taken now: the connection's text belongs to its latest call, and a later call replaces it.
        m_message = sqlite3_errmsg(m_database);
    }
}

Statement& Statement::Bind(int index, std::string_view text) {
    if (m_statement == nullptr) {
        return *this;
    }
    // SQLITE_TRANSIENT: the database copies the text, which may not outlive this call.
    const int result =
        sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (result != SQLITE_OK) {
        m_bound = false;
        Fail(result);
    }
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (m_statement == nullptr) {
        return *this;
    }
    const int result = sqlite3_bind_int64(m_statement, index, value);
    if (result != SQLITE_OK) {
        m_bound = false;
        Fail(result);
    }
    return *this;
}

bool Statement::Next() {
    if (!Ok() || m_failed) {
        return false;
    }
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result != SQLITE_DONE) {
        Fail(result);
    }
    return false;
}

bool Statement::Run() {
    while (Next()) {
    }
    return !m_failed;
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

std::string Statement::Text(int column) const {
    // The bytes as stored, with their length, so that nothing is cut at a byte the database would keep.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(size));
}

StatementCache::~StatementCache() {
    for (const auto& [sql, statement] : m_statements) {
        sqlite3_finalize(statement);
    }
}

sqlite3_stmt* StatementCache::Get(std::string_view sql) {
    if (const auto found = m_statements.find(sql); found != m_statements.end()) {
        return found->second;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_database, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    m_statements.emplace(sql, statement);
    return statement;
}

int Execute(sqlite3* database, const char* sql) {
    return sqlite3_exec(database, sql, nullptr, nullptr, nullptr);
}

} // namespace pondwick::history
