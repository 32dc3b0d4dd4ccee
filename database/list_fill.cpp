/*
 * Builds a tree widget's header from a recordset's field names, then its rows from the recordset's
 * values, one top-level item per record. BuildListColumns sets list_column_count, which
 * FillListRows reads, so the columns must be built before the rows are filled.
 */
#include "database/list_fill.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "common/gbk.h"
#include "database/database.h"

namespace vexo {
namespace {

void AppendColumn(QTreeWidget* list, const std::string& gbk_title, int width) {
  const int column = list->columnCount();
  list->setColumnCount(column + 1);
  list->headerItem()->setText(column, FromGbk(gbk_title));
  list->setColumnWidth(column, width);
}

}  // namespace

void BuildListColumns(QTreeWidget* list, const Recordset& records, const ListFillRule& rule,
                      int32_t& list_column_count) {
  list->clear();
  // Columns keep the widths they are given; the last one does not stretch to the list's edge.
  list->header()->setStretchLastSection(false);
  // Every column goes, whatever was there (the form's default column included).
  list->setColumnCount(0);
  list_column_count = 0;
  if (rule.first_column_always) {
    // With first_column_always, field 0 is taken before the limit check; with a column_limit of 1
    // the loop then adds nothing more.
    AppendColumn(list, records.FieldName(0), rule.column_width(0));
    list_column_count = 1;
  }
  while (true) {
    const std::string name = records.FieldName(list_column_count);
    if (name.empty()) break;
    // A column_limit of 0 or less means no limit; a limit of 3 stops after fields 0 to 2.
    if (rule.column_limit > 0 && list_column_count == rule.column_limit) break;
    AppendColumn(list, name, rule.column_width(list_column_count));
    ++list_column_count;
  }
}

void FillListRows(QTreeWidget* list, Recordset& records, const int32_t& list_column_count) {
  records.MoveFirst();
  int row = 0;
  while (!records.AtEnd()) {
    const int32_t n = list_column_count;
    for (int c = 0; c < n; ++c) {
      // Stops at a field the recordset lacks, so a count larger than its fields adds no extra
      // cells.
      if (records.FieldName(c).empty()) break;
      const QString text = FromGbk(records.ValueText(c));
      if (c == 0) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, text);
        list->addTopLevelItem(item);
      } else if (QTreeWidgetItem* item = list->topLevelItem(row)) {
        item->setText(c, text);
      }
    }
    records.MoveNext();
    ++row;
  }
}

void FillListFromRecordset(QTreeWidget* list, Recordset& records, const ListFillRule& rule,
                           int32_t& list_column_count) {
  BuildListColumns(list, records, rule, list_column_count);
  FillListRows(list, records, list_column_count);
}

}  // namespace vexo
