/*
 * Wraps one SQLite handle and reads statement results eagerly into recordsets. Open accepts only a
 * non-empty regular file, opens it read-write or else read-only, and probes the schema. A
 * Recordset bound to the open connection runs Load, which clears it, binds GBK parameters as UTF-8
 * and copies every row into memory as Values that carry their GBK text, so cursor moves and value
 * reads never touch the database. ApplyTouchedRows patches those held rows from a second recordset
 * holding a statement's RETURNING rows.
 */
#include "database/database.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <charconv>
#include <unordered_map>

#include "common/gbk.h"

namespace vexo {

DatabaseConnection::DatabaseConnection() = default;

DatabaseConnection::~DatabaseConnection() {
  if (db_) sqlite3_close_v2(db_);
}

bool DatabaseConnection::Open(const std::string& gbk_file_name, const std::string&) {
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  // The name arrives as GBK; the file system takes UTF-8.
  const std::string path = GbkToUtf8(gbk_file_name);
  struct stat st {};
  // SQLite takes an empty file for an empty database; as the program's database it is not one.
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    return false;
  }
  sqlite3* db = nullptr;
  // Read-write where the file allows it, read-only otherwise; never created.
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 may hand back a handle even when it fails, and that handle must be closed
    // before the retry.
    sqlite3_close_v2(db);
    db = nullptr;
    rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  }
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, kBusyWaitMilliseconds);
  // SQLite opens any file lazily; reading the schema tells whether it is a database.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close_v2(db);
    return false;
  }
  db_ = db;
  return true;
}

void Recordset::Bind(DatabaseConnection* connection) {
  // Binding to a closed connection stores nullptr. Bound also checks IsOpen again on each call,
  // because Open closes the handle first and a failed reopen leaves it closed.
  connection_ = (connection && connection->IsOpen()) ? connection : nullptr;
  Clear();
}

bool Recordset::Bound() const { return connection_ && connection_->IsOpen(); }

void Recordset::Clear() {
  names_.clear();
  types_.clear();
  rows_.clear();
  position_ = 0;
}

bool Recordset::OpenTable(const std::string& gbk_table) {
  // A table name cannot be a parameter: it is quoted as an identifier instead.
  std::string quoted = "\"";
  // Each double quote is doubled inside the quotes: a table named a"b becomes "a""b".
  for (char c : GbkToUtf8(gbk_table)) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return Load("SELECT * FROM " + quoted, {});
}

bool Recordset::Execute(const std::string& sql, const std::vector<std::string>& gbk_params) {
  return Load(sql, gbk_params);
}

bool Recordset::Load(const std::string& sql, const std::vector<std::string>& gbk_params) {
  Clear();
  // Clear runs first, so an unbound or failed load leaves no fields and no rows.
  if (!Bound()) return false;
  sqlite3* db = connection_->Handle();
  sqlite3_stmt* stmt = nullptr;
  // A statement that is only whitespace or a comment prepares to a null stmt, which counts as a
  // failure.
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
          SQLITE_OK ||
      !stmt) {
    sqlite3_finalize(stmt);
    return false;
  }
  for (std::size_t i = 0; i < gbk_params.size(); ++i) {
    const std::string utf8 = GbkToUtf8(gbk_params[i]);
    // Parameters are numbered from 1; SQLITE_TRANSIENT makes SQLite copy the text, since utf8 is
    // destroyed at the end of the iteration.
    sqlite3_bind_text(stmt, static_cast<int>(i + 1), utf8.data(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
  }
  const int columns = sqlite3_column_count(stmt);
  for (int c = 0; c < columns; ++c) {
    const char* name = sqlite3_column_name(stmt, c);
    names_.push_back(Utf8ToGbk(name ? name : ""));
    const char* decl = sqlite3_column_decltype(stmt, c);
    // Only a declared type of exactly INTEGER, in any letter case, gives kInteger; INT, BIGINT or
    // an expression column give kText.
    types_.push_back(decl && sqlite3_stricmp(decl, "INTEGER") == 0 ? kInteger : kText);
  }
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::vector<Value> row(columns);
    for (int c = 0; c < columns; ++c) {
      Value& v = row[c];
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_NULL:
          break;
        case SQLITE_INTEGER:
          v.is_null = false;
          v.is_integer = true;
          v.integer = sqlite3_column_int64(stmt, c);
          v.gbk_text = std::to_string(v.integer);
          break;
        // A real keeps SQLite's text of it and is flagged, so that ValueInteger refuses it.
        case SQLITE_FLOAT:
          v.is_real = true;
          [[fallthrough]];
        default: {
          v.is_null = false;
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          const int bytes = sqlite3_column_bytes(stmt, c);
          v.gbk_text = Utf8ToGbk(std::string(text ? text : "", static_cast<std::size_t>(bytes)));
          break;
        }
      }
    }
    rows_.push_back(std::move(row));
  }
  sqlite3_finalize(stmt);
  // Any stop other than SQLITE_DONE, such as a busy timeout partway through, discards the rows
  // read so far.
  if (rc != SQLITE_DONE) {
    Clear();
    return false;
  }
  return true;
}

void Recordset::ApplyTouchedRows(const Recordset& touched, RowChange change,
                                 const std::string& gbk_key) {
  position_ = 0;
  // With no fields of its own, only added rows are taken, with the fields of touched; for changed
  // or removed rows there is nothing held to match.
  if (names_.empty()) {
    if (change != RowChange::kAdded) return;
    names_ = touched.names_;
    types_ = touched.types_;
  }
  // The field of `touched` that each field of ours takes its value from; -1: none (NULL).
  std::vector<int> source;
  for (const std::string& name : names_) source.push_back(touched.FieldIndex(name));
  // Maps a touched row onto our field order by name; fields that touched lacks stay NULL.
  const auto own_row = [&](const std::vector<Value>& given) {
    std::vector<Value> row(names_.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (source[i] >= 0) row[i] = given[static_cast<std::size_t>(source[i])];
    }
    return row;
  };
  if (change == RowChange::kAdded) {
    for (const std::vector<Value>& given : touched.rows_) rows_.push_back(own_row(given));
    return;
  }
  const int key = FieldIndex(gbk_key);
  const int touched_key = touched.FieldIndex(gbk_key);
  // A key field missing on either side leaves every held row as it was.
  if (key < 0 || touched_key < 0) return;
  // The first row given back for each key. NULL is no key: a comparison with = never selects it.
  std::unordered_map<std::string, const std::vector<Value>*> by_key;
  for (const std::vector<Value>& given : touched.rows_) {
    const Value& v = given[static_cast<std::size_t>(touched_key)];
    // try_emplace keeps the first given row for each key: if two given rows share the key text
    // "5", the values of the earlier one are used.
    if (!v.is_null) by_key.try_emplace(v.gbk_text, &given);
  }
  const auto given_for = [&](const std::vector<Value>& row) -> const std::vector<Value>* {
    const Value& v = row[static_cast<std::size_t>(key)];
    if (v.is_null) return nullptr;
    // Keys compare by text, so a held integer 5 matches a given text "5".
    const auto it = by_key.find(v.gbk_text);
    return it == by_key.end() ? nullptr : it->second;
  };
  if (change == RowChange::kChanged) {
    for (std::vector<Value>& row : rows_) {
      if (const std::vector<Value>* given = given_for(row)) row = own_row(*given);
    }
  } else {
    // Removal drops every held row whose key appears among the given rows and keeps the others in
    // their order.
    std::erase_if(rows_, [&](const std::vector<Value>& row) { return given_for(row) != nullptr; });
  }
}

const Recordset::Value* Recordset::Cell(int index) const {
  if (index < 0 || AtEnd() || static_cast<std::size_t>(index) >= names_.size()) return nullptr;
  return &rows_[position_][static_cast<std::size_t>(index)];
}

std::string Recordset::FieldName(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= names_.size()) return {};
  return names_[static_cast<std::size_t>(index)];
}

int Recordset::FieldType(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= types_.size()) return kText;
  return types_[static_cast<std::size_t>(index)];
}

int Recordset::FieldIndex(const std::string& gbk_name) const {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == gbk_name) return static_cast<int>(i);
  }
  return -1;
}

std::string Recordset::ValueText(int index) const {
  const Value* v = Cell(index);
  return v ? v->gbk_text : std::string();
}

std::optional<int64_t> Recordset::ValueInteger(int index) const {
  const Value* v = Cell(index);
  if (!v || v->is_null || v->is_real) return std::nullopt;
  if (v->is_integer) return v->integer;
  // The blanks that the database itself allows around a number it converts.
  const std::string& text = v->gbk_text;
  // Space, tab, LF, VT, FF and CR are trimmed from both ends.
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  const char* first = text.data();
  const char* last = first + text.size();
  while (first != last && blank(*first)) ++first;
  while (last != first && blank(last[-1])) --last;
  // from_chars rejects '+', so "+7" is read from "7"; a lone "+" or "+-5" keeps its plus and
  // fails.
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // Trailing text or a value beyond 64 bits fails: "12abc" stops before 'a', and
  // "99999999999999999999" is out of range.
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

}  // namespace vexo
