#pragma once
// Another program that takes a database file the moment the program's connection next starts
// to read a whole table (OpenTable: the list read again after a statement, which is done by
// then) and holds it, past the connection's wait, until Release.
#include <sqlite3.h>

#include <string>

#include "database/database.h"

namespace vexo {

class TableReadLock {
 public:
  TableReadLock() = default;
  TableReadLock(const TableReadLock&) = delete;
  TableReadLock& operator=(const TableReadLock&) = delete;
  ~TableReadLock() { Release(); }

  // Watches `connection`, open on the file `path`; false when the file cannot be opened.
  bool Arm(DatabaseConnection& connection, const std::string& path) {
    Release();
    if (sqlite3_open(path.c_str(), &other_) != SQLITE_OK) return false;
    connection_ = &connection;
    sqlite3_trace_v2(
        connection.Handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* self, void* statement, void*) -> int {
          auto& lock = *static_cast<TableReadLock*>(self);
          const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
          if (!lock.taken_ && sql.rfind("SELECT * FROM ", 0) == 0) {
            lock.taken_ = sqlite3_exec(lock.other_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) ==
                          SQLITE_OK;
          }
          return 0;
        },
        this);
    return true;
  }
  // Stops watching and lets the file go; call it while the connection still exists.
  void Release() {
    if (connection_ && connection_->IsOpen()) {
      sqlite3_trace_v2(connection_->Handle(), 0, nullptr, nullptr);
    }
    connection_ = nullptr;
    if (other_) {
      sqlite3_exec(other_, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(other_);
      other_ = nullptr;
    }
    taken_ = false;
  }
  bool Taken() const { return taken_; }

 private:
  DatabaseConnection* connection_ = nullptr;
  sqlite3* other_ = nullptr;
  bool taken_ = false;
};

}  // namespace vexo
