#pragma once
// Rebuilding a report-style list from an open recordset: a column step, then at once a row step.
#include <cstdint>
#include <functional>

class QTreeWidget;

namespace vexo {

class Recordset;

struct ListFillRule {
  int column_limit;                      // 0: one column per field
  std::function<int(int)> column_width;  // width in pixels of column k
  bool first_column_always;              // make column 0 even when field 0 has no name
};

// Column step: empties the list, removes every column and makes one per field as `rule` says;
// `list_column_count` ends as the number of columns made.
void BuildListColumns(QTreeWidget* list, const Recordset& records, const ListFillRule& rule,
                      int32_t& list_column_count);
// Row step: one row per record from the first, the fields 0 to list_column_count - 1 (read
// again for every record) as its cells, each the value's text (an integer in decimal).
void FillListRows(QTreeWidget* list, Recordset& records, const int32_t& list_column_count);
// Both steps back to back; nothing runs between them.
void FillListFromRecordset(QTreeWidget* list, Recordset& records, const ListFillRule& rule,
                           int32_t& list_column_count);

}  // namespace vexo
