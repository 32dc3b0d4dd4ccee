#pragma once
// Straight to a database file, past the program: UTF-8 statements on a connection of their own.
#include <sqlite3.h>

#include <string>

namespace vexo {

// Runs `sql` on the file (created when absent); the database's error text, empty on success.
inline std::string ExecSqlOnFile(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open " + path;
  }
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  std::string message = rc == SQLITE_OK ? "" : (error ? error : "error");
  sqlite3_free(error);
  sqlite3_close(db);
  return message;
}

}  // namespace vexo
